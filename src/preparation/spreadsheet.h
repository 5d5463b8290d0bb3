#pragma once
// Reads the first sheet of a spreadsheet file (.xls through FreeXL, .xlsx and .ods through Orcus)
// as text cells, so the participant import can treat it like a delimited text file.

#include <QList>
#include <QString>
#include <QStringList>

namespace Spreadsheet {

// Every row of the first sheet from row 1 to the last used one, each with as many cells as the
// widest row; empty cells are "". Throws KovraApplicationError when the file cannot be read.
QList<QStringList> read_first_sheet(const QString &path);

// A number as a cell text: whole numbers without a fractional part ("2010", not "2010.0").
QString number_text(double value);

// The rows as comma-separated text with a LF after each row; a cell with a comma or a quote is
// quoted (quotes doubled), a line break inside a cell becomes a blank, since a record is one line.
QByteArray to_csv(const QList<QStringList> &rows);

} // namespace Spreadsheet
