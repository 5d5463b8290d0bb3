#pragma once
// The SQL console of the administration page: one statement runs on the application's
// connection with its timing and its rows or affected-row count; a text with more than one ";"
// runs as a script through the schema manager. Results are shown as CSV-like plain text.

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

class InitKovraDatabase;

// The text sink of the console's CSV writer.
class CsvStringBuilder
{
public:
    QString csv_string;
    void write(const QString &text);
};

namespace SqlConsole {

// Texts that create, alter or drop objects need an optimise and checkpoint afterwards.
bool is_structure_changing(const QString &sql);

// One row in the "calc" dialect: "," between fields, numbers bare, every other field in double
// quotes with quotes and backslashes escaped by a backslash, the system's line end after the row.
QString csv_row(const QVariantList &fields);

// Runs the console text and returns what the result box shows. Database errors of a single
// statement are part of the text; errors of scripts throw.
QString execute(const QString &sql, QSqlDatabase db, InitKovraDatabase &schema);

// "velmor_db_backup_<date>_<time>.sql" in the documents folder.
QString backup_file_name(const QString &user_data_path, const QDateTime &when);

} // namespace SqlConsole
