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

struct HtmlDocument
{
    explicit HtmlDocument(const QString &html);

    QString text;            // the whole plain text, non-breaking spaces as blanks
    QList<HtmlTable> tables; // in document order
};
