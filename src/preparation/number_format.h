#pragma once
// Spreadsheets store a date as a number of days and let the cell's number format show it as a
// date (.xls, .xlsx). These tell from a format code whether it shows a date, and show a date the
// way the code does, so a date cell is read as what the sheet shows rather than as its number.

#include <QDateTime>
#include <QString>
#include <QStringView>

namespace NumberFormat {

// The code of the built-in number format `id` when it shows a date ("DD.MM.YYYY" for the short
// date, which programs show in the reader's locale); "" for every other format.
QString builtin_date(int id);

// True when the format code (its first section) shows a date; a format of time alone does not.
bool shows_date(QStringView code);

// The day and time of a serial day number (days since 1900-01-00, with the fictitious 1900-02-29
// of the 1900 date system; since 1904-01-01 with `date1904`); invalid outside years 1 to 9999.
QDateTime from_serial(double serial, bool date1904);

// `when` as the format code shows it (German month and day names).
QString date_text(QStringView code, const QDateTime &when);

} // namespace NumberFormat
