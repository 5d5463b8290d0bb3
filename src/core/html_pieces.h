#pragma once
// A long HTML list written as documents of at most a given number of rows of a long table each, so
// that a preview can lay it out piece by piece. A long table goes on in the next document, which
// then begins with that table; the documents joined in order give the list as one.

#include <QString>
#include <QStringList>

class HtmlPieces
{
public:
    // `rows_per_piece` 0 writes one document. Every document begins with `head` and ends with
    // `tail` (the body's or the whole document's frame).
    HtmlPieces(int rows_per_piece, QString head, QString tail);

    // The document being written.
    QString &html() { return m_html; }
    // Writes `head`, the opening tag of a long table, which a new document repeats.
    void begin_table(const QString &head);
    // The document to write the next row of the table into; a full one is closed before, so no
    // document ends with an empty table.
    QString &row();
    // The documents; the last one is closed with `tail` by the caller's own text.
    QStringList pieces();

private:
    const int m_rows_per_piece;
    const QString m_head;
    const QString m_tail;
    QStringList m_pieces;
    QString m_html;
    QString m_table_head;
    int m_rows = 0;
};
