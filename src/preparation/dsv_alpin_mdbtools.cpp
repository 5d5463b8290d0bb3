// Reading a .mdb file through mdbtools. The tools run in a worker thread and are started
// without a shell; the file path is passed as one argument.

#include "preparation/dsv_alpin.h"

#include "core/command_runner.h"
#include "core/exceptions.h"
#include "core/helper.h"
#include "core/q_worker.h"

#include <QFileInfo>

namespace {

// The tool's own words, as many as a box can show.
QString error_output(const CommandResult &result)
{
    // UTF-8 takes at most four bytes a character, so the first 2000 bytes of a longer error stream
    // hold enough for 500 characters, and the rest needs no decoding.
    constexpr qsizetype longest = 500;
    return shortened(QString::fromUtf8(result.standard_error.left(4 * longest)).trimmed(), longest);
}

QString timed_out(const QString &command, int timeout_ms)
{
    // Whole seconds by integer division: 120000 ms reads as 120, 1500 ms as 1.
    return tr("'{command}' wurde nach {seconds} Sekunden abgebrochen, weil es nicht fertig wurde.")
        .replace("{command}", command)
        .replace("{seconds}", QString::number(timeout_ms / 1000));
}

// A number where the unquoted text reads as one, else the text.
QVariant unquoted_value(const QString &text)
{
    bool ok = false;
    // The whole number is tried first, so "12" stays an exact integer and "12.5" becomes a double.
    // Digits beyond the 64-bit range also fail here and become a double, which keeps only their
    // leading digits.
    const qlonglong whole = text.toLongLong(&ok);
    if (ok)
        return whole;
    const double number = text.toDouble(&ok);
    return ok ? QVariant(number) : QVariant(text);
}

} // namespace

MdbToolsSource::MdbToolsSource(std::shared_ptr<CommandRunner> runner, std::shared_ptr<const WorkerProgress> progress,
                               QStringList extra_dirs, int timeout_ms, qint64 max_output)
    : m_runner(std::move(runner)),
      m_progress(std::move(progress)),
      m_extra_dirs(std::move(extra_dirs)),
      m_timeout_ms(timeout_ms),
      m_max_output(max_output)
{
}

CommandResult MdbToolsSource::run(const QString &program, const QStringList &arguments) const
{
    // Without a progress object the question about cancelling is answered with no, and only the
    // time and size limits cut the tool short.
    CommandResult result = m_runner->run(
        program, arguments, m_timeout_ms, [this] { return m_progress && m_progress->cancelled(); }, m_max_output);
    // Cancelling and too much output end the read in the same way for both callers. A tool that
    // did not start, ran out of time or failed is handed back, because each caller has its own
    // text for it.
    if (result.cancelled)
        throw KovraCancelled();
    // The message names the last argument, which is the table for mdb-export and the file path for
    // mdb-tables; the argument list must therefore not be empty.
    if (result.output_too_large)
        throw KovraApplicationError(tr("'{command}' hat mehr als {size} ausgegeben; so groß ist keine Tabelle einer "
                                       "Renndatenbank. Es wurde nichts importiert.")
                                        .replace("{command}", QFileInfo(program).fileName() + u' ' + arguments.last())
                                        .replace("{size}", size_text(m_max_output)));
    return result;
}

QString MdbToolsSource::find_mdb_command(const QString &command, const QStringList &extra_dirs)
{
    const QString path = CommandRunner::find_program(command, extra_dirs);
    if (path.isEmpty())
        throw KovraApplicationError(
            tr("{command} nicht gefunden. Bitte mdbtools installieren.").replace("{command}", command));
    return path;
}

QStringList MdbToolsSource::get_tables(const QString &mdb_path)
{
    const QString program = CommandRunner::find_program(QStringLiteral("mdb-tables"), m_extra_dirs);
    // A tool that was not found is given a default result, which has to read as not started, so
    // that it gets the same installation hint as a tool that could not be launched.
    const CommandResult result = program.isEmpty() ? CommandResult() : run(program, {mdb_path});
    if (!result.started)
        throw KovraApplicationError(tr("'mdbtools' ist nicht installiert oder nicht im PATH.") + u'\n'
                                    + tr("Es kann mit 'apt install mdbtools' bzw. 'brew install mdbtools' "
                                         "installiert werden."));
    // Asked before the exit code, so that a killed tool is reported as too slow and not as a file
    // that cannot be processed.
    if (result.timed_out)
        throw KovraApplicationError(timed_out(QStringLiteral("mdb-tables ") + mdb_path, m_timeout_ms));
    if (result.exit_code != 0)
        throw KovraApplicationError(tr("Die Datei konnte nicht verarbeitet werden.") + QStringLiteral("\n\n")
                                    + error_output(result));
    QStringList tables;
    // The names come separated by blanks. "A B \n" splits into "A", "B" and a lone line break,
    // which is empty once trimmed and is dropped.
    for (const QString &piece : QString::fromUtf8(result.standard_output).split(u' '))
        if (!piece.trimmed().isEmpty())
            tables.append(piece.trimmed());
    return tables;
}

MdbTable MdbToolsSource::get_data_from_table(const QString &mdb_path, const QString &table)
{
    const QString program = find_mdb_command(QStringLiteral("mdb-export"), m_extra_dirs);
    // Fixes the form of date-time values, such as "2024-01-31 09:30:00". That does not read as a
    // number, so parse_export keeps it as text, quoted or not.
    const CommandResult result = run(program, {QStringLiteral("-T"), QStringLiteral("%Y-%m-%d %H:%M:%S"), mdb_path, table});
    if (result.timed_out)
        throw KovraApplicationError(timed_out(QStringLiteral("mdb-export ") + mdb_path, m_timeout_ms));
    if (!result.succeeded())
        throw KovraApplicationError(tr("'mdb-export {mdb_path}' war nicht erfolgreich:").replace("{mdb_path}", mdb_path)
                                    + QStringLiteral("\n\n") + error_output(result));
    return parse_export(result.standard_output);
}

// Goes through the text once, character by character, collecting fields into records; the first
// record then names the columns of the others. The lines a,b and "x ""y""",12 give one row in
// which a is the text x "y" and b the number 12.
MdbTable MdbToolsSource::parse_export(const QByteArray &output)
{
    const QString text = QString::fromUtf8(output);
    QList<QVariantList> records;
    QVariantList record;
    QString field;
    bool quoted = false;
    // Outlives the closing quote, so that end_field still knows that "12" in quotes is text while
    // a bare 12 is a number. It has to be reset with each field.
    bool was_quoted = false;
    bool in_record = false;
    const auto end_field = [&] {
        if (was_quoted)
            record.append(field.isEmpty() ? QVariant() : QVariant(field));
        else
            record.append(field.isEmpty() ? QVariant() : unquoted_value(field));
        field.clear();
        was_quoted = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c != u'"')
                field.append(c);
            else if (i + 1 < text.size() && text.at(i + 1) == u'"')
                field.append(text.at(++i));
            else
                quoted = false;
            continue;
        }
        if (c == u'\n' || c == u'\r') {
            // A carriage return followed by a line feed is one line end; either of them alone ends
            // a record too.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            // Blank lines make no record, whereas a line holding just a comma makes one with two
            // missing values.
            if (in_record) {
                end_field();
                records.append(record);
                record.clear();
                in_record = false;
            }
            continue;
        }
        in_record = true;
        // A quote opens a quoted field only at the very start of the field; in ab"c it is an
        // ordinary character.
        if (c == u'"' && field.isEmpty() && !was_quoted)
            quoted = was_quoted = true;
        else if (c == u',')
            end_field();
        else
            field.append(c);
    }
    // Output without a final line break still gives its last record, and so does one that ends
    // inside quotes.
    if (in_record || quoted) {
        end_field();
        records.append(record);
    }

    MdbTable table;
    if (records.isEmpty())
        return table;
    // Taking the header out leaves only data rows for the loop below. A bare numeric column name
    // was turned into a number by end_field and becomes text again here.
    for (const QVariant &name : records.takeFirst())
        table.columns.append(name.toString());
    for (const QVariantList &values : records) {
        QVariantMap row;
        for (qsizetype c = 0; c < table.columns.size(); ++c)
            row.insert(table.columns.at(c), values.value(c));
        table.rows.append(row);
    }
    return table;
}
