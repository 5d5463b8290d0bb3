#pragma once
// Reads the first sheet of a spreadsheet file (.xls through FreeXL; .xlsx and .ods, which are ZIP
// archives of XML, with our own readers on QuaZip) as text cells, row by row, so the participant
// import treats it like a delimited text file. The readers visit only the cells the file holds
// and hand each row on as it is read: memory follows what the file really contains, and a file
// whose content reaches beyond the limits below is refused as soon as the reader meets it.
// The XML is walked in pieces of 64 KB without recursion, so neither a deep nesting nor a part
// that inflates to gigabytes can take the worker's stack or the machine's memory.

#include <QString>
#include <QStringList>

#include <functional>

class WorkerProgress;

namespace Spreadsheet {

// Participant lists are far smaller; anything beyond is a broken or hostile file.
inline constexpr int max_rows = 100000;
inline constexpr int max_columns = 200;
inline constexpr int max_cell_characters = 10000;
// What the parts of one file may inflate to, together with the texts the reader keeps of them
// (the shared strings, the rows it hands on).
inline constexpr int max_inflated_megabytes = 200;
// Elements inside elements; a sheet needs about a dozen.
inline constexpr int max_depth = 64;

// Called for each row that holds content, in order, with its number (1 for the first row) and its
// cells up to the last one with content ("" for the empty ones between).
using Rows = std::function<void(int row, const QStringList &cells)>;

// Throws KovraApplicationError when the file cannot be read, is no spreadsheet of its kind, or
// goes beyond one of the limits above. Whatever `rows` throws passes on. `progress`, when given,
// is checked for Abbrechen after every 64 KB an .xlsx or .ods file inflates to (KovraCancelled).
void read_first_sheet(const QString &path, const Rows &rows, const WorkerProgress *progress = nullptr);

// Throws the too-large error of the file named `file_name` when (row, column) lies beyond the limits.
void check_extent(const QString &file_name, int row, int column);

// A number as a cell text: whole numbers without a fractional part ("2010", not "2010.0").
QString number_text(double value);

} // namespace Spreadsheet
