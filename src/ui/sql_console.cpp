/*
 * Runs console text against the database and turns the outcome into plain text. execute counts
 * semicolons to choose between the schema manager's script run and a single query, whose rows go
 * through csv_row into a CsvStringBuilder. Changes of structure end with a checkpoint on either
 * path.
 */
#include "ui/sql_console.h"

#include "core/helper.h"
#include "database/database.h"
#include "database/initdb.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

#ifdef Q_OS_WIN
constexpr const char *line_end = "\r\n";
#else
constexpr const char *line_end = "\n";
#endif

bool is_number(const QVariant &value)
{
    // Types outside this list, such as bool, float and dates, are written as quoted text.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

} // namespace

void CsvStringBuilder::write(const QString &text)
{
    csv_string += text;
}

namespace SqlConsole {

bool is_structure_changing(const QString &sql)
{
    const QString lower = sql.toLower();
    // A plain substring search without parsing. The trailing blank keeps a column such as
    // created_at from counting, while "drop " inside a string literal does count.
    return lower.contains("create ") || lower.contains("alter ") || lower.contains("drop ");
}

QString csv_row(const QVariantList &fields)
{
    QStringList cells;
    for (const QVariant &field : fields) {
        if (is_number(field)) {
            cells.append(field.toString());
            continue;
        }
        QString text = field.toString();
        // Backslashes must be doubled first, or those added before the quotes would be doubled
        // too. The text a"b\c becomes "a\"b\\c".
        text.replace('\\', "\\\\").replace('"', "\\\"");
        cells.append('"' + text + '"');
    }
    return cells.join(',') + line_end;
}

QString execute(const QString &sql, QSqlDatabase db, InitKovraDatabase &schema)
{
    const bool structure = is_structure_changing(sql);
    // Semicolons inside literals count as well. "select 1;" has one and stays a query; "a; b;" has
    // two and runs as a script.
    if (sql.count(';') > 1) {
        schema.execute_script(sql);
        if (structure)
            KovraDatabase::checkpoint();
        return tr("Das SQL-Skript wurde ausgeführt.") + '\n' +
               tr("Falls Änderungen an der Struktur der Datenbank vorgenommen wurden, bitte das Programm neu starten!");
    }

    QSqlQuery query(db);
    // Rows are read once from first to last, so the driver need not cache them; this has to be set
    // before exec.
    query.setForwardOnly(true);
    QElapsedTimer timer;
    timer.start();
    query.exec(sql);
    // Taken before the rows are fetched, so the time covers exec alone.
    QString result = QStringLiteral("SQL Query completed in %1 ms\n").arg(timer.elapsed());

    if (query.isActive() && query.isSelect()) {
        CsvStringBuilder builder;
        bool header = false;
        while (query.next()) {
            const QSqlRecord record = query.record();
            // The column names come with the first row, so a select without rows returns just the
            // timing line.
            if (!header) {
                QVariantList names;
                for (int i = 0; i < record.count(); ++i)
                    names.append(record.fieldName(i));
                builder.write(csv_row(names));
                header = true;
            }
            QVariantList values;
            for (int i = 0; i < record.count(); ++i)
                values.append(record.isNull(i) ? QVariant(QStringLiteral("NULL")) : record.value(i));
            builder.write(csv_row(values));
        }
        query.finish();
        return result + builder.csv_string;
    }
    if (query.isActive()) {
        if (structure) {
            KovraDatabase::optimize();
            KovraDatabase::checkpoint();
        }
        return result + "Affected Rows: " + QString::number(query.numRowsAffected());
    }
    if (query.lastError().isValid())
        result += query.lastError().nativeErrorCode() + ' ' + query.lastError().text();
    return result;
}

QString backup_file_name(const QString &user_data_path, const QDateTime &when)
{
    // Running from year to second, the names sort by time; dashes replace the colons that Windows
    // forbids in file names.
    return user_data_path + "/velmor_db_backup_" + when.toString("yyyy-MM-dd_HH-mm-ss") + ".sql";
}

} // namespace SqlConsole
