/*
 * Loads HTML into a QTextDocument, or takes finished documents, and copies out the text and
 * tables. collect() walks the frame tree and read_table() turns each table into rows of cells. The
 * results are plain values, so they outlive the documents they came from.
 */
#include "support/htmltables.h"

#include <QFont>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace {

QString plain(QString text)
{
    return text.replace(QChar(0x00A0), QLatin1Char(' '))
        .replace(QChar::ParagraphSeparator, QLatin1Char('\n'))
        .replace(QChar::LineSeparator, QLatin1Char('\n'));
}

// Whether the first visible character of the cell is bold.
bool bold(const QTextTableCell &cell, QTextDocument *document)
{
    for (int pos = cell.firstPosition(); pos < cell.lastPosition(); ++pos)
        if (!document->characterAt(pos).isSpace()) {
            // A cursor's charFormat() describes the character before it, so it has to stand at pos
            // + 1 to report on the one at pos.
            QTextCursor cursor(document);
            cursor.setPosition(pos + 1);
            return cursor.charFormat().fontWeight() >= QFont::Bold;
        }
    return false;
}

HtmlTable read_table(QTextTable *table, QTextDocument *document)
{
    HtmlTable result;
    result.columns = table->columns();
    for (int r = 0; r < table->rows(); ++r) {
        QList<HtmlCell> cells;
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            // cellAt() returns the same merged cell for every grid position it covers, so only its
            // top left one counts. A heading over columns 0 and 1 is taken at c = 0 and skipped at
            // c = 1; later cells therefore sit at a lower list index than their column.
            if (cell.row() != r || cell.column() != c)
                continue;
            QTextCursor cursor = cell.firstCursorPosition();
            cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            cells.append({plain(cursor.selectedText()).trimmed(), cell.columnSpan(), bold(cell, document)});
        }
        result.rows.append(cells);
    }
    return result;
}

void collect(QTextFrame *frame, QTextDocument *document, QList<HtmlTable> &tables)
{
    for (QTextFrame *child : frame->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(child))
            tables.append(read_table(table, document));
        // Descends into tables too, so a nested table follows the one that holds it.
        collect(child, document, tables);
    }
}

} // namespace

QStringList HtmlTable::texts(int row) const
{
    QStringList list;
    // value() yields an empty row for an index out of range, so the result is then an empty list.
    for (const HtmlCell &cell : rows.value(row))
        list.append(cell.text);
    return list;
}

HtmlDocument::HtmlDocument(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    text = plain(document.toPlainText());
    collect(document.rootFrame(), &document, tables);
}

HtmlDocument::HtmlDocument(const QList<QTextDocument *> &documents)
{
    QStringList texts;
    for (QTextDocument *document : documents) {
        texts << plain(document->toPlainText()).remove(QChar::ObjectReplacementCharacter);
        collect(document->rootFrame(), document, tables);
    }
    text = texts.join(QLatin1Char('\n'));
}
