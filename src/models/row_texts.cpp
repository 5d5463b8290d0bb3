/*
 * Texts are appended to fixed-size pieces and found again by one running position, so a place is
 * just two numbers.
 */
#include "models/row_texts.h"

RowTexts::Place RowTexts::add(QStringView text)
{
    text = text.left(piece_size);
    if (text.isEmpty())
        return {};
    if (m_pieces.isEmpty() || m_pieces.last().size() + text.size() > piece_size) {
        QString piece;
        piece.reserve(piece_size);
        m_pieces.append(std::move(piece));
    }
    QString &piece = m_pieces.last();
    // Earlier pieces count at full size: 10 characters into the second piece gives 4096 + 10 =
    // 4106.
    const Place place{qint32((m_pieces.size() - 1) * piece_size + piece.size()), qint32(text.size())};
    piece.append(text);
    return place;
}

QStringView RowTexts::text(Place place) const
{
    if (place.size == 0)
        return {};
    return QStringView(m_pieces.at(place.at / piece_size)).mid(place.at % piece_size, place.size);
}
