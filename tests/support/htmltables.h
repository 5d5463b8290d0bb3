#pragma once
// An HTML text as Qt's rich-text engine reads it: the document's plain text and its tables,
// cell by cell, so tests check what a printed list shows rather than the markup.

#include <QList>
#include <QString>
#include <QStringList>

struct HtmlCell
{
    QString text; // non-breaking spaces as blanks, trimmed
    int span = 1;
    bool bold = false;
};

struct HtmlTable
{
    int columns = 0;
    QList<QList<HtmlCell>> rows; // each spanned cell once
    QStringList texts(int row) const;
};

class QTextDocument;

struct HtmlDocument
{
    explicit HtmlDocument(const QString &html);
    // Documents shown one below the other, as a preview's pieces: their text line by line, their
    // tables in order.
    explicit HtmlDocument(const QList<QTextDocument *> &documents);

    QString text;            // the whole plain text, non-breaking spaces as blanks
    QList<HtmlTable> tables; // in document order
};
