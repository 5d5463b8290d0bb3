#pragma once
// The short texts of a table's many rows (bibs, names), kept one after another in pieces of a
// fixed size: a table that gains a row with every time adds a few bytes and never copies or
// keeps spare room for what it holds.

#include <QList>
#include <QString>
#include <QStringView>

class RowTexts
{
public:
    struct Place
    {
        qint32 at = 0;
        qint32 size = 0;
    };

    // Keeps `text` (cut to the size of a piece) and tells where it stands.
    Place add(QStringView text);
    QStringView text(Place place) const;
    // `place` while it holds `text`, else a new place for it: a row read again keeps its texts.
    Place keep(Place place, QStringView text) { return this->text(place) == text ? place : add(text); }

private:
    static constexpr qsizetype piece_size = 4096;
    QList<QString> m_pieces;
};
