#pragma once
// Small helpers shared by every part of the program.

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

// Translates a text built in code (context "@default").
QString tr(const char *text);
QString tr(const QString &text);

// A whole-number conversion that never fails: whole numbers and truth values as they are,
// floating-point numbers truncated toward zero, no value or "" gives `default_value`, a decimal
// text its number; anything else gives a null QVariant and logs a warning.
QVariant to_whole_number(const QVariant &value, const QVariant &default_value = QVariant());

// One member (and optionally a member of that) of a JSON object stored as text; "" when the
// text is empty, not JSON, or the member is missing. A JSON null gives a null QVariant.
QVariant get_json_field(const QVariant &json_string, const QString &field, const QString &subfield = QString());

// The set of numbers a text such as "2,4-10,13" names. Throws KovraRuntimeException on a part
// that is neither a number nor an ascending range, or on a range of more than 10 000 numbers.
QSet<int> parse_ranges(const QString &range_string);

// True when `font_name` is exactly one of the font families Qt knows, or a name the program
// substitutes by one of them (its own names for the certificate fonts of other families).
bool is_font_installed(const QString &font_name);

// One CSV record without its line end: the fields joined by `separator`, each quoted with double
// quotes (inner ones doubled) only when it holds the separator, a double quote or a line break.
QString csv_record(const QStringList &fields, QChar separator);

// A value as a message or a log line quotes it: a text longer than `longest` characters is cut
// there and ends in "…", so that no value from a file or a server can make a line long.
QString shortened(QStringView text, qsizetype longest = 200);

// A body or other bytes for a log line: their first `longest` bytes as UTF-8 and, when they are
// longer, " … (N Bytes)" with their whole size (`whole_size`, which may exceed what is at hand;
// -1 when it is not known, "mehr als N Bytes" then).
QString log_excerpt(const QByteArray &bytes, qint64 whole_size, qsizetype longest = 2048);

// "50 MB", "64 KB" or "100 Bytes": a size as the texts name a limit.
QString size_text(qint64 bytes);

// Normalises whitespace line by line so that two SQL creation texts can be compared.
QString clean_whitespace(const QString &text);
