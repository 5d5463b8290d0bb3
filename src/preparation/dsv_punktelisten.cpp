/*
 * Reads points lists with fixed character positions, stores them by category in the database, and
 * takes list entries over as competitors of an event. For files, the path runs from the file name,
 * which decides category and calendar week, through decoding and read_list to store_list;
 * import_df hands an already parsed list to the same store_list. Each list is replaced in its own
 * transaction, so a failure in a later file leaves the lists before it stored. The takeover into
 * an event does not use the stored lists: it writes the rows it is given, again in one
 * transaction. Database errors while storing are passed on as application errors with a message
 * for the user.
 */
#include "preparation/dsv_punktelisten.h"

#include "core/exceptions.h"
#include "core/helper.h"
#include "core/q_worker.h"
#include "database/database.h"
#include "database/transaction.h"
#include "preparation/import_support.h"
#include "preparation/punktelisten.h"

#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QtDebug>

#include <array>
#include <charconv>
#include <optional>

namespace {

// A row with this id ends the entries of a list and is not stored as one itself.
constexpr qint64 kTrailerId = 1000;
// A multi-row statement is sent after every 1000th entry.
constexpr int kBatchSize = 1000;

QString line_error(const QString &file_name, int line_number, const QString &text)
{
    // The text goes in last, so that braces quoted from the list are not taken for a placeholder.
    return tr("Punkteliste {file}, Zeile {line}: {text}")
        .replace("{file}", file_name)
        .replace("{line}", QString::number(line_number))
        .replace("{text}", text);
}

// An empty field stands for no value, which the table refuses where a value is required.
QVariant text_value(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Replaces the stored list of `kategorie` by `liste`; returns the number of entries stored.
int store_list(const QString &kategorie, const QString &dateiname, const QString &kalenderwoche,
               const Punkteliste &liste, WorkerProgress *progress, const QString &missing_verband = QString())
{
    KovraTransaction transaction;
    // Deleting before inserting leaves one list per category; on the first import of a category it
    // simply finds nothing.
    KovraDatabase::exec(QStringLiteral("DELETE FROM dsv_punktelisten WHERE kategorie = :kategorie"),
                        {{":kategorie", kategorie}});
    // RETURNING gives the new list's key, which every entry below carries as its first value.
    const QVariant list_id =
        KovraDatabase::select(QStringLiteral("INSERT INTO dsv_punktelisten (kategorie, dateiname, kalenderwoche) "
                                             "VALUES (:kategorie, :dateiname, :kalenderwoche) RETURNING id"),
                              {{":kategorie", kategorie}, {":dateiname", dateiname}, {":kalenderwoche", kalenderwoche}})
            .value_or(QVariantList())
            .value(0);
    // Multi-row statements with positional values: one statement per thousand entries, the one
    // for a full thousand prepared once.
    const auto insert_of = [](qsizetype rows) {
        // Nine placeholders per row, bound purely by position: the column order here must match
        // the order in which the loop below appends the values. Two rows take 18 values.
        return QStringLiteral("INSERT INTO dsv_punkte (list_id, dsv_id, name, vorname, jahrgang, verein, verband, "
                              "punkte, geschlecht) VALUES ")
               + QStringList(rows, QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?)")).join(QStringLiteral(", "));
    };
    // Prepared only when a full thousand comes together, so a shorter list never builds the large
    // statement.
    std::optional<KovraStatement> full_batch;
    qsizetype rows = 0;
    QVariantList values;
    values.reserve((kBatchSize + 1) * 9);
    // Sends what has been collected and empties it, since values left behind would be sent again
    // with the next batch. 2500 entries go out as two prepared batches and one of 500; with 2000
    // entries the final call finds no rows and does nothing.
    const auto send = [&] {
        if (rows == 0)
            return;
        if (rows == kBatchSize) {
            if (!full_batch)
                full_batch.emplace(insert_of(kBatchSize));
            full_batch->run(values);
        } else {
            KovraStatement(insert_of(rows)).run(values);
        }
        rows = 0;
        values.clear();
    };
    for (qsizetype i = 0; i < liste.eintraege.size(); ++i) {
        const PointsListEntry &e = liste.eintraege.at(i);
        // An empty association becomes `missing_verband`; if that is empty too, as by default,
        // text_value turns it into no value.
        values << list_id << e.dsv_id << text_value(e.name) << text_value(e.vorname) << e.jahrgang
               << text_value(e.verein) << text_value(e.verband.isEmpty() ? missing_verband : e.verband) << e.punkte
               << text_value(e.geschlecht);
        ++rows;
        if (rows == kBatchSize) {
            send();
            if (progress) {
                // Cancelling is looked at once per full batch, not per entry, to keep the loop
                // cheap. 2500 entries report 1000 and 2000; a list below a thousand reports
                // nothing.
                progress->check();
                progress->report(i + 1, liste.eintraege.size());
            }
        }
    }
    send();
    // Abbrechen up to here keeps the stored list.
    if (progress)
        progress->check();
    transaction.commit();
    return int(liste.eintraege.size());
}

// The character range of a list line, the blanks around it removed.
QStringView list_field(QStringView line, qsizetype start, qsizetype length)
{
    // Lines may end early, and sliced() must not be asked for more than there is. In a line of 90
    // characters the field at 84 with length 12 gives the last six, and the one at 96 is empty.
    return start < line.size() ? line.sliced(start, std::min(length, line.size() - start)).trimmed() : QStringView();
}

// The points as the lists write them, with a decimal point, read without Qt's locale-aware
// conversion, which costs more than all other fields of a row together; nothing for any other
// text (a comma, a sign), which takes the slower way.
std::optional<double> plain_number(QStringView text)
{
    // Left uninitialised on purpose of speed alone: only the first text.size() characters are
    // filled and read. A text of 32 characters or more is refused.
    std::array<char, 32> digits;
    if (text.size() >= qsizetype(digits.size()))
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Cutting a wider character down to a char could turn it into a digit: U+0131 would become
        // "1".
        if (text.at(i).unicode() > 127)
            return std::nullopt;
        digits[i] = char(text.at(i).unicode());
    }
    double value = 0;
    const char *end = digits.data() + text.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    // from_chars is content with a number at the start, so the end has to be compared as well:
    // "12,34" stops at the comma after 12 and is refused.
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

QString read_utf8_file(const QString &path)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // Storing the result as a QString makes the decoder do its work here; decode() alone only
    // returns a deferred conversion, and hasError() below would have nothing to report yet.
    const QString text = decoder.decode(read_import_file(
        path, qint64(DsvPunktelistenDownload::max_list_megabytes) * 1024 * 1024, tr("Punkteliste")));
    if (decoder.hasError())
        throw KovraApplicationError(
            tr("Die Punkteliste {file} ist keine UTF-8-Textdatei.").replace("{file}", QFileInfo(path).fileName()));
    return text;
}

} // namespace

// Cuts each line at fixed positions, counted in characters of the decoded text, so an umlaut takes
// one place and not two. Counted from 0, the id starts at 0, the name at 10, the first name at 30,
// the year at 44, the club at 54, the association at 84, the points at 96 and the sex at 105. An
// id or year that is no whole number, or points that are no number, end the whole read with the
// line's number.
Punkteliste DSVPunktelistenReader::read_list(const QString &text, int id_length, const QString &file_name)
{
    Punkteliste liste;
    TextLines lines(text);
    bool trailer = false;
    QStringView last_line;
    // Clubs, associations and sexes repeat from row to row: the rows share one text of each.
    QHash<QStringView, QString> repeated;
    // The lookup goes by view, so a QString is built only when a text turns up for the first time.
    // The keys point into the characters of the list, which must stay in place while it is read.
    const auto repeated_text = [&repeated](QStringView field) {
        auto it = repeated.find(field);
        if (it == repeated.end())
            it = repeated.insert(field, field.toString());
        return it.value();
    };
    int line_number = 0;
    for (QStringView line; lines.next(line);) {
        // Blank lines count as well, so that the number in an error message matches the line in
        // the file.
        ++line_number;
        if (line.trimmed().isEmpty())
            continue;
        // Remembered before the trailer is considered, because the last line that is not blank,
        // trailer or not, supplies the letzte_zeile values.
        last_line = line;
        // Lines after the trailer are no longer parsed and so cannot raise an error.
        if (trailer)
            continue;
        // A field is its character range with the blanks around it removed.
        const auto field = [&line](qsizetype start, qsizetype length) { return list_field(line, start, length); };
        bool ok = false;
        PointsListEntry e;
        // An empty id also fails to convert, so a line that is blank in this range is refused.
        e.dsv_id = field(0, id_length).toLongLong(&ok);
        if (!ok)
            throw KovraApplicationError(line_error(file_name, line_number,
                                                   tr("Die Kennung \"{id}\" ist keine ganze Zahl.")
                                                       .replace("{id}", field(0, id_length).toString())));
        // Has to come before the year is read, as a trailer without a year would otherwise be
        // refused.
        if (e.dsv_id == kTrailerId) {
            trailer = true;
            continue;
        }
        e.name = field(10, 20).toString();
        e.vorname = field(30, 14).toString();
        e.jahrgang = field(44, 4).toInt(&ok);
        if (!ok)
            throw KovraApplicationError(line_error(file_name, line_number,
                                                   tr("Der Jahrgang \"{year}\" ist keine ganze Zahl.")
                                                       .replace("{year}", field(44, 4).toString())));
        e.verein = repeated_text(field(54, 30));
        e.verband = repeated_text(field(84, 12));
        const QStringView punkte = field(96, 7);
        // Missing points are allowed and leave the entry's default value; an empty year, by
        // contrast, is an error.
        if (!punkte.isEmpty()) {
            const std::optional<double> plain = plain_number(punkte);
            ok = plain.has_value();
            if (ok)
                e.punkte = *plain;
            if (!ok)
                e.punkte = punkte.toDouble(&ok);
            if (!ok)
                e.punkte = punkte.toString().replace(u',', u'.').toDouble(&ok);
            if (!ok)
                throw KovraApplicationError(line_error(file_name, line_number,
                                                       tr("Die Punkte \"{points}\" sind keine Zahl.")
                                                           .replace("{points}", punkte.toString())));
        }
        e.geschlecht = repeated_text(field(105, 1));
        liste.eintraege.append(std::move(e));
    }
    // Without any line that is not blank, both values are empty texts. The first-name range of the
    // last line is what import_df stores as the calendar week.
    liste.letzte_zeile_id = list_field(last_line, 0, id_length).toString();
    liste.letzte_zeile_vorname = list_field(last_line, 30, 14).toString();
    return liste;
}

int DSVPunktelistenReader::import_lists_to_db(const QStringList &paths, WorkerProgress *progress)
{
    int count = 0;
    for (const QString &path : paths) {
        const std::optional<Punktelisten::DsvListe> art = Punktelisten::dsv_liste(path);
        // A file whose name is not that of a known list is passed over without a message and adds
        // nothing to the count.
        if (!art)
            continue;
        const QString dateiname = QFileInfo(path).fileName();
        // The file is read and parsed completely before store_list opens its transaction, so a
        // faulty file never touches the stored list.
        const Punkteliste liste = read_list(read_utf8_file(path), dsv_id_length, dateiname);
        try {
            // Committed file by file: if the second of three files fails, the first stays stored
            // and the third is not tried. The progress likewise starts anew with each list.
            count += store_list(art->kategorie, dateiname, art->kalenderwoche, liste, progress);
        } catch (const KovraDatabaseException &e) {
            throw KovraApplicationError(tr("Die Punkteliste {file} konnte nicht gespeichert werden:")
                                            .replace("{file}", dateiname)
                                        + u'\n' + e.message);
        }
        qInfo().noquote() << QStringLiteral("Punkteliste %1 (%2, %3) mit %4 Einträgen gespeichert")
                                 .arg(dateiname, art->kategorie, art->kalenderwoche)
                                 .arg(liste.eintraege.size());
    }
    // Runs once after all lists, outside their transactions; an error in one of the files skips
    // it.
    KovraDatabase::optimize();
    return count;
}

int PistenbuchPunktelistenDownload::import_df(const Punkteliste &liste, WorkerProgress *progress)
{
    int count = 0;
    try {
        // The calendar week comes from the list's last line, not from a file name, so read_list
        // must have filled `letzte_zeile_vorname`. Entries without an association are stored with
        // "N/A".
        count = store_list(Punktelisten::Kategorie::Pistenbuch, filename, liste.letzte_zeile_vorname, liste, progress,
                           QStringLiteral("N/A"));
    } catch (const KovraDatabaseException &e) {
        throw KovraApplicationError(tr("Die Pistenbuch-Liste konnte nicht gespeichert werden:") + u'\n' + e.message);
    }
    KovraDatabase::optimize();
    return count;
}

// Adds the rows to the event's competitors and, given a race, to its starters. Existing ones are
// updated, so taking over the same rows again creates no duplicates.
int WkvTransfer::wettkaempfer_uebernehmen(const QList<PointsListEntry> &rows, qint64 veranstaltungs_id,
                                           qint64 wettkampf_id)
{
    // The lookup is case-sensitive: "F" becomes "w", but "f", "W" or an empty text is refused.
    static const QMap<QString, QString> geschlechter{{"M", "m"}, {"F", "w"}, {"m", "m"}, {"w", "w"}};
    try {
        // The commit comes after the loop, so an invalid sex in the third row also leaves the
        // first two uncommitted.
        KovraTransaction transaction;
        for (const PointsListEntry &row : rows) {
            if (!geschlechter.contains(row.geschlecht))
                throw KovraApplicationError(tr("Ungültiges Geschlecht: ") + u'\'' + row.geschlecht + u'\'');
            // A competitor is the same when event, name, first name, year and club agree; sex,
            // association and code then take the new values. Updating instead of ignoring the
            // conflict matters, because RETURNING gives the id of an existing row only when that
            // row is updated, and the starter below needs it.
            const QVariant wettkaempfer_id =
                KovraDatabase::select(
                    QStringLiteral("INSERT INTO wettkaempfer (veranstaltungs_id, name, vorname, jahrgang, verein, "
                                   "verband, code, geschlecht) VALUES (:veranstaltungs_id, :name, :vorname, "
                                   ":jahrgang, :verein, :verband, :code, :geschlecht) "
                                   "ON CONFLICT (veranstaltungs_id, name, vorname, jahrgang, verein) DO UPDATE SET "
                                   "geschlecht = excluded.geschlecht, verband = excluded.verband, "
                                   "code = excluded.code RETURNING id"),
                    {{":veranstaltungs_id", veranstaltungs_id},
                     {":name", row.name},
                     {":vorname", row.vorname},
                     {":jahrgang", row.jahrgang},
                     {":verein", row.verein},
                     {":verband", row.verband},
                     {":code", row.dsv_id},
                     {":geschlecht", geschlechter.value(row.geschlecht)}})
                    .value_or(QVariantList())
                    .value(0);
            // An id of 0 or less means no race: the rows become competitors of the event only. For
            // someone who already starts in the race, just the points change.
            if (wettkampf_id > 0)
                KovraDatabase::exec(QStringLiteral("INSERT INTO starter (wettkampf_id, wettkaempfer_id, punkte) "
                                                   "VALUES (:wettkampf_id, :wettkaempfer_id, :punkte) "
                                                   "ON CONFLICT (wettkampf_id, wettkaempfer_id) "
                                                   "DO UPDATE SET punkte = excluded.punkte"),
                                    {{":wettkampf_id", wettkampf_id},
                                     {":wettkaempfer_id", wettkaempfer_id},
                                     {":punkte", row.punkte}});
        }
        transaction.commit();
    } catch (const KovraDatabaseException &e) {
        throw KovraApplicationError(e.message);
    }
    // Counts the rows handed in, not the competitors created: two rows for the same person give
    // one competitor but count as 2.
    return int(rows.size());
}
