#include "ui/preview_pieces.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

namespace {

// The object type of a piece in the document shown, and the property that numbers it.
constexpr int piece_object = QTextFormat::UserObject + 1;
constexpr int piece_number = QTextFormat::UserProperty + 1;

} // namespace

PreviewPieces::PreviewPieces(QTextDocument &shown) : QObject(&shown), m_shown(shown)
{
    shown.documentLayout()->registerHandler(piece_object, this);
}

const PreviewPieces *PreviewPieces::of(const QTextDocument &shown)
{
    return shown.findChild<const PreviewPieces *>(QString(), Qt::FindDirectChildrenOnly);
}

QList<QTextDocument *> PreviewPieces::documents(QTextDocument &shown)
{
    QList<QTextDocument *> documents{&shown};
    if (const PreviewPieces *pieces = of(shown))
        documents.append(QList<QTextDocument *>(pieces->m_pieces.begin(), pieces->m_pieces.end()));
    return documents;
}

QString PreviewPieces::text(const QTextDocument &shown)
{
    const PreviewPieces *pieces = of(shown);
    if (!pieces)
        return shown.toPlainText();
    QStringList paragraphs;
    for (QTextBlock block = shown.begin(); block.isValid(); block = block.next()) {
        QString paragraph;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextDocument *piece = pieces->piece_of(fragment.charFormat());
            paragraph += piece ? piece->toPlainText() : fragment.text();
        }
        paragraphs << paragraph;
    }
    return paragraphs.join(QLatin1Char('\n'));
}

void PreviewPieces::append(std::unique_ptr<QTextDocument> piece, qreal width)
{
    // A piece stands where the list's text stands: within the margins of the document shown,
    // with none of its own, so its table goes on where the one above it ends.
    const QTextFrameFormat list = m_shown.rootFrame()->frameFormat();
    const qreal text_width = width - list.leftMargin() - list.rightMargin() - 2 * list.border()
                        - 2 * list.padding();
    QTextFrameFormat frame = piece->rootFrame()->frameFormat();
    frame.setMargin(0);
    frame.setPadding(0);
    frame.setBorder(0);
    piece->rootFrame()->setFrameFormat(frame);
    piece->setTextWidth(text_width);
    piece->documentLayout()->documentSize();
    piece->setParent(this);
    m_pieces.push_back(piece.release());

    QTextCharFormat object;
    object.setObjectType(piece_object);
    object.setProperty(piece_number, int(m_pieces.size() - 1));
    // The paragraph as high as its piece: a line of a larger font would leave a gap below.
    object.setFontPointSize(1);
    QTextCursor end(&m_shown);
    end.movePosition(QTextCursor::End);
    // The empty paragraph after a list's last table takes the first piece.
    if (m_pieces.size() > 1 || end.block().length() > 1)
        end.insertBlock(QTextBlockFormat(), object);
    else
        end.setBlockFormat(QTextBlockFormat());
    end.insertText(QString(QChar::ObjectReplacementCharacter), object);
}

QSizeF PreviewPieces::intrinsicSize(QTextDocument *, int, const QTextFormat &format)
{
    const QTextDocument *piece = piece_of(format);
    return piece ? piece->size() : QSizeF();
}

void PreviewPieces::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int, const QTextFormat &format)
{
    QTextDocument *piece = piece_of(format);
    if (!piece)
        return;
    painter->save();
    painter->translate(rect.topLeft());
    QAbstractTextDocumentLayout::PaintContext context;
    const QRectF shown = painter->clipBoundingRect();
    context.clip = shown.isEmpty() ? QRectF(QPointF(0, 0), rect.size()) : shown.intersected(QRectF(QPointF(0, 0), rect.size()));
    context.palette.setColor(QPalette::Text, painter->pen().color());
    piece->documentLayout()->draw(painter, context);
    painter->restore();
}

QTextDocument *PreviewPieces::piece_of(const QTextFormat &format) const
{
    if (format.objectType() != piece_object)
        return nullptr;
    const int number = format.intProperty(piece_number);
    return number >= 0 && std::size_t(number) < m_pieces.size() ? m_pieces.at(std::size_t(number)) : nullptr;
}
