#pragma once
// Spreadsheet files (.xlsx, .ods) built in memory for the tests, their parts given in pieces as
// for ZipFixtures, so a small file may hold a part that inflates to a gigabyte.

#include "support/zipfixtures.h"

#include <QByteArray>

namespace SpreadsheetFixtures {

using ZipFixtures::Content;

// A minimal .xlsx package. Its first sheet's <sheetData> holds `rows` (the <row> elements), its
// shared-strings part the string items `strings` (the <si> elements), its styles part `styles`
// (the elements of <styleSheet>); the first sheet's <sheet> element has the further attributes
// `first_sheet` (say, a state); a second sheet holds "nicht importieren".
QByteArray xlsx(const Content &rows, const Content &strings = {}, const QByteArray &styles = {},
                const QByteArray &first_sheet = {});

// A minimal .ods package whose <office:spreadsheet> holds `tables` (the <table:table> elements)
// and whose <office:automatic-styles> hold `styles`.
QByteArray ods(const Content &tables, const QByteArray &styles = {});

} // namespace SpreadsheetFixtures
