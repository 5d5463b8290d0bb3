#pragma once
// The pieces of a long list's preview after its first. The first piece (a few rows) is the
// document the edit shows; each later one stays a document of its own, laid out at the list's
// width when it is added, and stands in the document shown as one object in a paragraph of its
// own. Inserted as text, every piece would cost the window more than the one before: Qt scans all
// of a document's fragments after each table it gains. As objects they cost the same whatever
// the list's length, and only those in sight are painted. A list of one piece is text alone.

#include <QList>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QTextObjectInterface>

#include <memory>
#include <vector>

class QTextDocument;
class QTextFormat;

class PreviewPieces : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    // The later pieces of `shown`, the first piece of a list: they are its child and go with it.
    explicit PreviewPieces(QTextDocument &shown);

    // The documents of the list `shown` holds, in order: `shown` itself and its later pieces.
    static QList<QTextDocument *> documents(QTextDocument &shown);
    // The text of `shown`, each later piece's text in its place.
    static QString text(const QTextDocument &shown);

    // Lays `piece` out within the margins of the list, `width` wide as shown, and adds it at the
    // end of the document shown.
    void append(std::unique_ptr<QTextDocument> piece, qreal width);

    QSizeF intrinsicSize(QTextDocument *doc, int position, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int position,
                    const QTextFormat &format) override;

private:
    static const PreviewPieces *of(const QTextDocument &shown);
    QTextDocument *piece_of(const QTextFormat &format) const;

    QTextDocument &m_shown;
    // Children of this object, so they move and go with the document shown.
    std::vector<QTextDocument *> m_pieces;
};
