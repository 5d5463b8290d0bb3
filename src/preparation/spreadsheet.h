#pragma once
// Reads the first sheet of a spreadsheet file (.xls through FreeXL, with what it leaves out read
// from the file's records; .xlsx and .ods, which are ZIP archives of XML, with our own readers on
// QuaZip) as the cells it shows, row by row, so the participant import treats it like a delimited
// text file. The readers visit only the cells the file holds
// and hand each row on as it is read: memory follows what the file really contains, and a file
// whose content reaches beyond the limits below is refused as soon as the reader meets it.
// The XML is walked in pieces of 64 KB without recursion, so neither a deep nesting nor a part
// that inflates to gigabytes can take the worker's stack or the machine's memory.

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

class WorkerProgress;

namespace Spreadsheet {

// Participant lists are far smaller; anything beyond is a broken or hostile file.
inline constexpr int max_rows = 100000;
inline constexpr int max_columns = 200;
inline constexpr int max_cell_characters = 10000;
// The file itself, before anything of it is read.
inline constexpr qint64 max_file_bytes = qint64(200) * 1024 * 1024;
// What the parts of one file may inflate to, together with the texts the reader keeps of them
// (the shared strings, the rows it hands on).
inline constexpr int max_inflated_megabytes = 200;
// Elements inside elements; a sheet needs about a dozen.
inline constexpr int max_depth = 64;

// One cell as the sheet shows it.
struct Cell
{
    // Its text; a number as number_text(), a date as its format shows it.
    QString text;
    // The day of a date cell; invalid for any other cell.
    QDate date;
    // A formula whose result the file does not hold: the sheet shows a value that is not read.
    bool unread = false;

    bool is_empty() const { return text.isEmpty() && !unread; }
};

// The sheet read, told before its rows.
struct Sheet
{
    QString name;
    // Hidden from view in the spreadsheet program.
    bool hidden = false;
};
using SheetSeen = std::function<void(const Sheet &sheet)>;

// Called for each row that holds content, in order, with its number (1 for the first row) and its
// cells up to the last one with content (empty ones between).
using Rows = std::function<void(int row, const QList<Cell> &cells)>;

// Throws KovraApplicationError when the file cannot be read, is no spreadsheet of its kind, or
// goes beyond one of the limits above. Whatever `sheet` and `rows` throw passes on. `progress`,
// when given, is checked for Abbrechen after every 64 KB an .xlsx or .ods file inflates to
// (KovraCancelled).
void read_first_sheet(const QString &path, const SheetSeen &sheet, const Rows &rows,
                      const WorkerProgress *progress = nullptr);

// Throws the too-large error of the file named `file_name` when (row, column) lies beyond the limits.
void check_extent(const QString &file_name, int row, int column);

// "Die Datei "{file}" wird nicht importiert: {reason}".
QString not_imported(const QString &file, const QString &reason);

// A number as a cell text: whole numbers without a fractional part ("2010", not "2010.0").
QString number_text(double value);

} // namespace Spreadsheet
