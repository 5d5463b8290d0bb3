/*
 * Carries timestamp backups between files, the timing log and the device's answers. An import
 * picks the reader by file extension; read_csv and read_qsr each bring their events into the order
 * of import_columns, pass them through event_problem and return a table. event_records turns such
 * a table into keyed records for the log. The export goes from a device answer through
 * exported_events to events_csv, whose output read_csv accepts again. One bad event throws and
 * ends the whole import, so no partial table is returned.
 */
#include "timing/quistor_timestamps.h"

#include "core/config.h"
#include "core/error_text.h"
#include "core/exceptions.h"
#include "core/helper.h"
#include "core/settings.h"
#include "timing/times_store.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>

#include <openssl/evp.h>

#include <climits>
#include <memory>
#include <optional>

// This order is shared by record_keys, export_header and the Column enum, which are matched by
// position. A change in one has to be made in all four.
const QStringList QuistorTimestamps::import_columns = {
    QStringLiteral("Index"),        QStringLiteral("Modul"),     QStringLiteral("Name"),
    QStringLiteral("Interne Zeit"), QStringLiteral("Tageszeit"), QStringLiteral("Datum")};

namespace {

// The event record keys of the import columns, position by position.
const QStringList record_keys = {QStringLiteral("i"), QStringLiteral("c"), QStringLiteral("n"),
                                 QStringLiteral("m"), QStringLiteral("t"), QStringLiteral("d")};
// The headings of exported files, and the second set read_csv accepts. They name the same six
// values as import_columns, so "Station" holds what "Modul" holds there.
const QStringList export_header = {QStringLiteral("Index"),       QStringLiteral("Station"),
                                   QStringLiteral("Name"),        QStringLiteral("Zeitstempel"),
                                   QStringLiteral("Uhrzeit"),     QStringLiteral("Datum")};
// Indexes the value lists in import order. The loops from Index to Datum rely on consecutive
// values starting at 0.
enum Column { Index, Modul, Name, InterneZeit, Tageszeit, Datum };
// Serves as AES block length, as length of the start vector and as length of the AES-128 key,
// which are all 16 bytes.
constexpr int block_size = 16;

// The line is the one on which the record begins, which for a field with line breaks may lie above
// the faulty text.
[[noreturn]] void csv_error(int line, const QString &reason)
{
    throw KovraRuntimeException(tr("Die CSV-Datei ist fehlerhaft: in Zeile %1 %2").arg(QString::number(line), reason));
}

[[noreturn]] void qsr_error(int event, const QString &reason)
{
    throw KovraRuntimeException(
        tr("Die .qsr-Datei ist fehlerhaft: im Eintrag %1 %2").arg(QString::number(event), reason));
}

// A value as the texts quote it.
QString quoted(const QString &text)
{
    // Cutting at 40 characters keeps a damaged file from filling the error text with one huge
    // value.
    return u'"' + shortened(text, 40) + u'"';
}

// The longest short name the device gives an event.
constexpr int longest_name = 5;

// Why one event of a backup cannot be stored, or nothing: its values are the texts of the import
// columns in their order ("" for a missing one), `names` the columns as the file names them. The
// timing index, the station and the stamp are whole numbers (the first two of 32 bits), the
// short name has at most 5 characters, a time of day and a date are what they say. Both kinds
// of file are checked alike, so nothing reaches the timing log that a device event could not be.
std::optional<QString> event_problem(const QStringList &values, const QStringList &names)
{
    static const QRegularExpression time_of_day(QStringLiteral("^\\d{1,2}:\\d{2}:\\d{2}(\\.\\d{1,9})?$"));
    static const QRegularExpression digits(QStringLiteral("^-?\\d{1,19}$"));
    // The three required values. Blanks around a number are tolerated here, and read_csv trims
    // again before it converts.
    for (int column : {Index, Modul, InterneZeit}) {
        const QString text = values.at(column).trimmed();
        if (text.isEmpty())
            return tr("fehlt der Wert der Spalte \"%1\".").arg(names.at(column));
        bool ok = false;
        const qlonglong number = text.toLongLong(&ok);
        // The two tests catch different things: the pattern refuses "+5", which toLongLong
        // accepts, while toLongLong refuses 9999999999999999999, which has the allowed 19 digits
        // but exceeds 64 bits.
        if (!ok || !digits.match(text).hasMatch())
            return tr("ist %1 in der Spalte \"%2\" keine ganze Zahl.").arg(quoted(values.at(column)), names.at(column));
        // The stamp may use the full 64 bits. For the other two, 2147483648 is refused here
        // because the later toInt in read_csv would turn it into 0.
        if (column != InterneZeit && (number < INT_MIN || number > INT_MAX))
            return tr("liegt %1 in der Spalte \"%2\" außerhalb von %3 bis %4.")
                .arg(quoted(text), names.at(column))
                .arg(INT_MIN)
                .arg(INT_MAX);
    }
    // The name is measured untrimmed, so blanks count toward the five characters. An empty name is
    // allowed.
    if (values.at(Name).size() > longest_name)
        return tr("hat der Name %1 in der Spalte \"%2\" mehr als %3 Zeichen.")
            .arg(quoted(values.at(Name)), names.at(Name))
            .arg(longest_name);
    const QString &time = values.at(Tageszeit);
    if (!time.isEmpty() && !time_of_day.match(time).hasMatch())
        return tr("ist %1 in der Spalte \"%2\" keine Uhrzeit.").arg(quoted(time), names.at(Tageszeit));
    const QString &date = values.at(Datum);
    // The length is tested as well because the ISO parser tolerates text after the date, such as a
    // time. isValid then refuses days that do not exist, such as 30 February.
    if (!date.isEmpty() && (date.size() != 10 || !QDate::fromString(date, Qt::ISODate).isValid()))
        return tr("ist %1 in der Spalte \"%2\" kein Datum (JJJJ-MM-TT).").arg(quoted(date), names.at(Datum));
    return std::nullopt;
}

// One record of a CSV text and the line on which it begins.
struct CsvRecord
{
    int line = 1;
    QStringList fields;
};

// Fields are separated by ","; a field that begins with a quote runs to the next single quote,
// with doubled quotes standing for one and line breaks kept. Records end at LF or CR LF;
// empty lines are skipped.
QList<CsvRecord> parse_csv(const QString &text)
{
    // Works through the text once, character by character. field collects the current value,
    // record the finished ones, and quoted tells whether separators and line breaks are plain
    // content at this point.
    QList<CsvRecord> records;
    int line = 1;
    CsvRecord record;
    QString field;
    bool quoted = false;
    const auto end_record = [&] {
        record.fields.append(field);
        field.clear();
        // A single empty field is what an empty line leaves behind, so it is dropped. A line ","
        // has two empty fields and is kept.
        if (record.fields.size() > 1 || !record.fields.first().isEmpty())
            records.append(record);
        // The next record takes the current line number, so line must be raised before this lambda
        // runs.
        record = CsvRecord{line, {}};
    };
    for (qsizetype pos = 0; pos < text.size(); ++pos) {
        const QChar c = text.at(pos);
        const bool next_is = pos + 1 < text.size();
        if (quoted) {
            // Tested before the closing quote: in "a""b" the pair adds one quote and skips the
            // second, giving a"b. The other order would end the field at the first of the two.
            if (c == u'"' && next_is && text.at(pos + 1) == u'"') {
                field += c;
                ++pos;
            } else if (c == u'"') {
                quoted = false;
            } else {
                // Breaks inside a field count as well, otherwise the line numbers in later errors
                // would be too low.
                if (c == u'\n')
                    ++line;
                field += c;
            }
        } else if (c == u'"' && field.isEmpty()) {
            quoted = true;
        } else if (c == u',') {
            record.fields.append(field);
            field.clear();
        } else if (c == u'\r' && next_is && text.at(pos + 1) == u'\n') {
            // Drops the CR and leaves the LF to end the record in the next step. A CR without LF
            // stays part of the field.
            continue;
        } else if (c == u'\n') {
            ++line;
            end_record();
        } else {
            field += c;
        }
    }
    // An unclosed quote swallows the rest of the text, so the error names the line where that
    // record began and not the end of the file.
    if (quoted)
        csv_error(record.line, tr("wird ein Anführungszeichen nicht geschlossen."));
    // Takes in a last record without a line end. The second condition covers text ending in a
    // comma, such as "a,", where the last field is empty but the record has begun.
    if (!field.isEmpty() || !record.fields.isEmpty())
        end_record();
    return records;
}

QByteArray checked_key(const QString &qsr_key)
{
    // Both lengths have to be 16, which limits the key to ASCII: sixteen characters with one
    // umlaut make 17 bytes in UTF-8 and are refused.
    const QByteArray key = qsr_key.toUtf8();
    if (qsr_key.size() != block_size || key.size() != block_size)
        throw KovraRuntimeException(tr("Für .qsr-Dateien ist kein gültiger Schlüssel eingestellt "
                                       "(Einstellung qsr_key im Abschnitt Quistor)."));
    return key;
}

QByteArray decipher(const QByteArray &content, const QByteArray &key)
{
    // The smart pointer frees the context on the throwing path too.
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                                 EVP_CIPHER_CTX_free);
    const unsigned char iv[block_size] = {};
    // With padding switched off the plain text is no longer than the content, so a buffer of equal
    // size is enough.
    QByteArray plain(content.size(), Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(plain.data());
    int written = 0;
    int final_written = 0;
    // The chain stops at the first failure, so a missing context is not used. Padding is switched
    // off after the initialisation and before the data, so filler bytes stay in the result for
    // read_qsr to judge.
    if (!context ||
        EVP_DecryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr,
                           reinterpret_cast<const unsigned char *>(key.constData()), iv) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1 ||
        EVP_DecryptUpdate(context.get(), out, &written, reinterpret_cast<const unsigned char *>(content.constData()),
                          int(content.size())) != 1 ||
        EVP_DecryptFinal_ex(context.get(), out + written, &final_written) != 1)
        throw KovraRuntimeException(tr("Die .qsr-Datei konnte nicht entschlüsselt werden."));
    plain.resize(written + final_written);
    return plain;
}

// The technical reason goes to the log, while the user gets the general sentence.
[[noreturn]] void undecodable(const QString &reason)
{
    qWarning().noquote() << "Die Daten der .qsr-Datei konnten nicht decodiert werden:" << reason;
    throw KovraRuntimeException(tr("Die Daten der .qsr-Datei konnten nicht decodiert werden"));
}

} // namespace

QString QuistorTimestamps::qsr_key(const KovraConfig &config)
{
    return settings::get(config, settings::quistor::qsr_key);
}

DataFrame QuistorTimestamps::read_timestamps_from_file(const QString &path, const QString &qsr_key)
{
    // The extension alone decides, in upper or lower case; the content is not examined to find the
    // format.
    const bool csv = path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
    if (!csv && !path.endsWith(QStringLiteral(".qsr"), Qt::CaseInsensitive))
        throw KovraRuntimeException(tr("Es können nur .csv und .qsr Dateien importiert werden"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KovraRuntimeException(tr("Die Datei \"%1\" kann nicht gelesen werden: %2").arg(path, file_error_text(file)));
    // Tested before reading, so an oversized file is not loaded into memory.
    if (file.size() > max_file_bytes)
        throw KovraRuntimeException(tr("Die Datei \"%1\" ist größer als %2; so groß ist keine Sicherung der "
                                       "Zeitstempel einer Anlage. Es wurde nichts importiert.")
                                        .arg(QFileInfo(path).fileName(), size_text(max_file_bytes)));
    // The bound still holds if the file grows after the size test. A failed read can return fewer
    // bytes, which is why the error state is asked afterwards.
    const QByteArray content = file.read(max_file_bytes);
    if (file.error() != QFileDevice::NoError)
        throw KovraRuntimeException(tr("Die Datei \"%1\" kann nicht gelesen werden: %2").arg(path, file_error_text(file)));
    return csv ? read_csv(content) : read_qsr(content, qsr_key);
}

DataFrame QuistorTimestamps::read_csv(const QByteArray &content)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // Decoding takes place on conversion to QString, so hasError must be asked after this line.
    const QString text = decoder.decode(content);
    if (decoder.hasError())
        throw KovraRuntimeException(tr("Die CSV-Datei ist nicht in UTF-8 geschrieben."));
    const QList<CsvRecord> records = parse_csv(text);
    if (records.isEmpty())
        throw KovraRuntimeException(tr("Die CSV-Datei ist leer."));

    const QStringList &header = records.first().fields;
    // The heading "Station" marks an exported file; without it the headings of import_columns are
    // expected.
    const QStringList &names = header.contains(QStringLiteral("Station")) ? export_header : import_columns;
    QList<qsizetype> positions;
    for (const QString &name : names) {
        // Columns are found by heading, so their order is free and extra ones are ignored. If
        // "Datum" comes first and the other five follow in order, the positions are 1, 2, 3, 4, 5,
        // 0.
        const qsizetype position = header.indexOf(name);
        if (position < 0)
            throw KovraRuntimeException(tr("Der CSV-Datei fehlt die Spalte \"%1\".").arg(name));
        positions.append(position);
    }

    DataFrame table(import_columns);
    // Record 0 is the heading. A file with nothing else gives an empty table, not an error.
    for (qsizetype r = 1; r < records.size(); ++r) {
        const CsvRecord &record = records.at(r);
        // Must come before the fields are picked, since the positions were taken from the heading
        // and could lie beyond a shorter record.
        if (record.fields.size() != header.size())
            csv_error(record.line, tr("stehen %1 Werte, die Kopfzeile hat %2 Spalten.")
                                       .arg(record.fields.size())
                                       .arg(header.size()));
        QStringList values;
        for (int column = Index; column <= Datum; ++column)
            values.append(record.fields.at(positions.at(column)));
        // Runs before the conversions below, so toInt and toLongLong meet only numbers that fit.
        // The file's own headings are passed so that the error names what the user sees.
        if (const std::optional<QString> problem = event_problem(values, names))
            csv_error(record.line, *problem);
        QVariantList row;
        for (int column = Index; column <= Datum; ++column) {
            const QString text = values.at(column).trimmed();
            if (column == Index || column == Modul)
                row.append(text.toInt());
            else if (column == InterneZeit)
                row.append(text.toLongLong());
            else
                row.append(values.at(column).isEmpty() ? QVariant() : QVariant(values.at(column)));
        }
        table.append_row(row);
    }
    return table;
}

DataFrame QuistorTimestamps::read_qsr(const QByteArray &content, const QString &qsr_key)
{
    // The key is checked first, so a missing setting is reported even if the file is damaged too.
    // CSV files need no key.
    const QByteArray key = checked_key(qsr_key);
    // Without padding, CBC takes whole blocks of 16 bytes. Empty content needs its own test
    // because 0 is a multiple of 16.
    if (content.isEmpty() || content.size() % block_size != 0)
        throw KovraRuntimeException(tr("Die .qsr-Datei hat eine ungültige Länge und kann nicht entschlüsselt werden."));

    // The device pads with blanks, so the parser must see every byte: any other filler is no JSON.
    QJsonParseError error;
    // Since padding is not checked, a wrong key does not fail in decipher; it normally shows up
    // here as text that is no JSON.
    const QJsonDocument document = QJsonDocument::fromJson(decipher(content, key), &error);
    if (error.error != QJsonParseError::NoError)
        undecodable(error.errorString() + QStringLiteral(" (Position ") + QString::number(error.offset) + u')');
    // object() is empty when the top level is an array, so that case and a missing "events" both
    // end in the same error.
    const QJsonValue events = document.object().value(QStringLiteral("events"));
    if (!events.isArray())
        undecodable(QStringLiteral("kein Objekt mit der Liste \"events\""));

    DataFrame table(import_columns);
    int number = 0;
    for (const QJsonValue &event : events.toArray()) {
        ++number;
        if (!event.isObject())
            undecodable(QStringLiteral("ein Eintrag in \"events\" ist kein Objekt"));
        const QJsonObject record = event.toObject();
        QVariantList row;
        QStringList values;
        for (qsizetype c = 0; c < record_keys.size(); ++c) {
            const QJsonValue value = record.value(record_keys.at(c));
            // Refused explicitly because the text form would mislead: a list becomes "" and would
            // pass for a missing value, a boolean becomes "true" or "false".
            if (value.isObject() || value.isArray() || value.isBool())
                qsr_error(number, tr("ist der Wert der Spalte \"%1\" weder Text noch Zahl.").arg(import_columns.at(c)));
            // A missing key and a JSON null both become an invalid cell, with "" as the text to
            // check. Other cells keep their JSON type, unlike read_csv, which converts by column.
            const QVariant cell = value.isUndefined() || value.isNull() ? QVariant() : value.toVariant();
            row.append(cell);
            values.append(cell.toString());
        }
        if (const std::optional<QString> problem = event_problem(values, import_columns))
            qsr_error(number, *problem);
        table.append_row(row);
    }
    return table;
}

QVariantList QuistorTimestamps::event_records(const DataFrame &table)
{
    // Columns are located by name, so the table may order them differently, but it has to contain
    // all of import_columns.
    QList<qsizetype> positions;
    for (const QString &column : import_columns)
        positions.append(table.columns().indexOf(column));
    QVariantList records;
    for (int row = 0; row < table.row_count(); ++row) {
        QVariantMap record;
        for (qsizetype c = 0; c < record_keys.size(); ++c) {
            const QVariant value = table.value(row, int(positions.at(c)));
            // Missing values leave their key out instead of storing an empty text. The others
            // become text, which evens out the different cell types of the two readers.
            if (value.isValid())
                record.insert(record_keys.at(c), value.toString());
        }
        records.append(record);
    }
    return records;
}

int QuistorTimestamps::save_timestamps_to_log(const DataFrame &table)
{
    return KovraTimesStore::save_timestamps_to_log(event_records(table));
}

QVariantList QuistorTimestamps::exported_events(const QVariant &answer)
{
    // The list is taken from "events", or from "times" when "events" is missing or empty. An
    // answer that is no map gives an empty list.
    const QVariantMap object = answer.toMap();
    const QVariantList events = object.value(QStringLiteral("events")).toList();
    return events.isEmpty() ? object.value(QStringLiteral("times")).toList() : events;
}

QByteArray QuistorTimestamps::events_csv(const QVariantList &events)
{
    const QByteArray line_end = QByteArrayLiteral("\r\n");
    QByteArray csv = export_header.join(u',').toUtf8() + line_end;
    for (const QVariant &event : events) {
        const QVariantMap record = event.toMap();
        QStringList fields;
        // Follows record_keys so that the values stand under the headings of export_header. A
        // missing key still adds an empty field, which keeps the six columns aligned and lets
        // read_csv accept the line.
        for (const QString &key : record_keys)
            fields.append(record.value(key).toString());
        csv += csv_record(fields, u',').toUtf8() + line_end;
    }
    return csv;
}

QString QuistorTimestamps::backup_file_name(Backup kind, const QString &station_name, const QDateTime &moment)
{
    const bool qsr = kind == Backup::Qsr;
    // The time is written with hyphens because Windows allows no colon in file names. The
    // extension has to fit the content, as read_timestamps_from_file chooses its reader by it.
    return (qsr ? QStringLiteral("quistor_fis_") : QStringLiteral("quistor_timestamps_")) + station_name + u'_' +
           moment.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) +
           (qsr ? QStringLiteral(".qsr") : QStringLiteral(".csv"));
}
