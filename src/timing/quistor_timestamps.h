#pragma once
// The timing device's event-log backups: its enciphered qsr file and the program's own CSV
// export, both read back into one import table, and the CSV export written from the device's
// event records (keys i, c, n, m, t, d).

#include "core/dataframe.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

class KovraConfig;

class QuistorTimestamps
{
public:
    // The columns of the import table, named as in the older CSV layout.
    static const QStringList import_columns;

    // The key of qsr files: `qsr_key` of section `Quistor`, empty when not set. It must never
    // reach a log, a box or the debug pane.
    static QString qsr_key(const KovraConfig &config);

    // A device's log of a whole season takes a few MB.
    static constexpr qint64 max_file_bytes = qint64(20) * 1024 * 1024;

    // Reads a ".csv" or ".qsr" file, the ending in any case, into the import table; every
    // failure throws KovraRuntimeException with a German text. A file past max_file_bytes is
    // refused unread.
    static DataFrame read_timestamps_from_file(const QString &path, const QString &qsr_key);

    // Both readers check every event alike and refuse the file with the first bad one named:
    // "Index" and "Modul" whole numbers of 32 bits, "Interne Zeit" a whole number, "Name" at most
    // 5 characters, "Tageszeit" a time of day and "Datum" a date (JJJJ-MM-TT) where given.

    // A CSV file of the export layout or of the older layout. "Index" and "Modul" are whole
    // numbers, "Interne Zeit" a whole number, the rest texts; an empty cell is a missing value.
    static DataFrame read_csv(const QByteArray &content);
    // A qsr file: AES-128-CBC under the 16-character key with a zero initialisation vector and
    // no padding of its own, so the whole plaintext must be the JSON object with its `events`,
    // followed by white space at most. Values stay the device's texts.
    static DataFrame read_qsr(const QByteArray &content, const QString &qsr_key);

    // The rows of the import table as device event records, every value as text; a missing
    // cell leaves its key out.
    static QVariantList event_records(const DataFrame &table);
    // Stores the rows of the import table in the timing log; a row of the same date, station and
    // stamp as a stored one updates it. Returns the number of rows written.
    static int save_timestamps_to_log(const DataFrame &table);

    // The records of an all-events answer (its JSON object) for the export: `events`, or
    // `times` of older firmware when `events` is missing or empty.
    static QVariantList exported_events(const QVariant &answer);
    // The CSV export of the records: UTF-8, "," between fields, a field quoted only when it
    // holds a separator, a quote or a line break, every line ended by CR LF.
    static QByteArray events_csv(const QVariantList &events);

    enum class Backup { Qsr, Csv };
    // "quistor_fis_<station>_<yyyy-MM-dd_HH-mm-ss>.qsr" or "quistor_timestamps_<...>.csv".
    static QString backup_file_name(Backup kind, const QString &station_name, const QDateTime &moment);
};
