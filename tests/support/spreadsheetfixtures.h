#pragma once
// Spreadsheet files (.xlsx, .ods) built in memory for the tests, their parts given in pieces as
// for ZipFixtures, so a small file may hold a part that inflates to a gigabyte.

#include "support/zipfixtures.h"

#include <QByteArray>

namespace SpreadsheetFixtures {

using ZipFixtures::Content;

// A minimal .xlsx package. Its first sheet's <sheetData> holds `rows` (the <row> elements), its
// shared-strings part the string items `strings` (the <si> elements); a second sheet holds
// "nicht importieren".
QByteArray xlsx(const Content &rows, const Content &strings = {});

// A minimal .ods package whose <office:spreadsheet> holds `tables` (the <table:table> elements).
QByteArray ods(const Content &tables);

} // namespace SpreadsheetFixtures
