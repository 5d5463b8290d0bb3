#pragma once
// Reads the first sheet of a spreadsheet file (.xls through FreeXL; .xlsx and .ods, which are ZIP
// archives of XML, with our own readers on QuaZip) as text cells, row by row, so the participant
// import treats it like a delimited text file. The readers visit only the cells the file holds
// and hand each row on as it is read: memory follows what the file really contains, and a file
// whose content reaches beyond the limits below is refused as soon as the reader meets it.

#include <QString>
#include <QStringList>

#include <functional>

namespace Spreadsheet {

// Participant lists are far smaller; anything beyond is a broken or hostile file.
inline constexpr int max_rows = 100000;
inline constexpr int max_columns = 200;

// Called for each row that holds content, in order, with its number (1 for the first row) and its
// cells up to the last one with content ("" for the empty ones between).
using Rows = std::function<void(int row, const QStringList &cells)>;

// Throws KovraApplicationError when the file cannot be read, is no spreadsheet of its kind, or has
// content in a row above max_rows or a column above max_columns. Whatever `rows` throws passes on.
void read_first_sheet(const QString &path, const Rows &rows);

// Throws the too-large error of the file named `file_name` when (row, column) lies beyond the limits.
void check_extent(const QString &file_name, int row, int column);

// A number as a cell text: whole numbers without a fractional part ("2010", not "2010.0").
QString number_text(double value);

} // namespace Spreadsheet
