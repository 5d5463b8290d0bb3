#pragma once
// Spreadsheet files (.xlsx, .ods) and the ZIP archives around them, built in memory for the tests.
// A member is given in pieces, each repeated as often as asked: a piece is deflated once and its
// compressed bytes are repeated, so a member that inflates to a gigabyte takes some hundred
// kilobytes and next to no time to build.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace SpreadsheetFixtures {

struct Piece
{
    QByteArray bytes;
    qint64 repeat = 1;
};
using Content = QList<Piece>;

// A ZIP archive with the given members (name, content), deflated.
QByteArray zip(const QList<QPair<QString, Content>> &members);

// A minimal .xlsx package. Its first sheet's <sheetData> holds `rows` (the <row> elements), its
// shared-strings part the string items `strings` (the <si> elements); a second sheet holds
// "nicht importieren".
QByteArray xlsx(const Content &rows, const Content &strings = {});

// A minimal .ods package whose <office:spreadsheet> holds `tables` (the <table:table> elements).
QByteArray ods(const Content &tables);

} // namespace SpreadsheetFixtures
