/*
 * Imports one alpine race from an .mdb database into an event: the race, its age classes,
 * competitors and starters. read_mdb checks the tables and gathers them in a DsvAlpinFile; write
 * stages the competitors in a temporary table and then stores everything in one transaction. The
 * order inside that transaction matters: the classes need the race's id, and the starters need the
 * ids of race, classes and competitors. dsv_alpin_mdb_import first tries a plain insert and, if
 * the event has the race already, asks whether to replace or update it.
 */
#include "preparation/dsv_alpin.h"

#include "core/constants.h"
#include "core/exceptions.h"
#include "core/helper.h"
#include "core/ordered_json.h"
#include "core/q_worker.h"
#include "database/database.h"
#include "database/transaction.h"
#include "preparation/import_support.h"

#include <QFileInfo>
#include <QSet>
#include <QtDebug>

#include <algorithm>

namespace {

// The first three tables must be in the file. Without tblListenkopf the header fields stay empty,
// and without tblKlasse the file brings no age classes.
const QString kBewerb = QStringLiteral("tblBewerb");
const QString kDisziplin = QStringLiteral("tblDisziplin");
const QString kTeilnehmer = QStringLiteral("tblTeilnehmer");
const QString kListenkopf = QStringLiteral("tblListenkopf");
const QString kKlasse = QStringLiteral("tblKlasse");

// What a competition type stores.
struct Typ
{
    Kovra::Rennkategorie modus;
    // False leaves the race's F-value empty; true looks it up by the discipline.
    bool f_wert;
    // An empty variant where the type prescribes no start order.
    QVariant modus_auslosung;
};

// Keyed by the column typ of tblBewerb. The map is also the list of supported types: read_mdb
// refuses a number that is no key here, such as 3 or 5, so later code can look up the type without
// checking again.
const QMap<qlonglong, Typ> &typen()
{
    using Kovra::Rennkategorie;
    static const QMap<qlonglong, Typ> map{
        {0, {Rennkategorie::FISDamen, true, {}}},
        {1, {Rennkategorie::FISHerren, true, {}}},
        {2, {Rennkategorie::DsvPunkterennen, true, int(Kovra::Startreihenfolge::d_h_erste_15_gelost)}},
        {4, {Rennkategorie::DsvSchuelerpunkteKat3, true, {}}},
        {6, {Rennkategorie::VielseitigkeitPistenbuchDe, false, {}}},
        {8, {Rennkategorie::Vereinsrennen, false, {}}},
    };
    return map;
}

// From dtyp in tblDisziplin to the discipline's code; other numbers are refused by read_mdb. Each
// code needs an entry in kStartnummerPunkte too, otherwise the staging would look for columns with
// an empty name and find neither bibs nor points.
const QMap<qlonglong, QString> kDisziplinen{{0, "A"}, {1, "SG"}, {2, "RS"}, {3, "SL"}};

// Bib and points column of each discipline in tblTeilnehmer.
const QMap<QString, std::pair<QString, QString>> kStartnummerPunkte{
    {"A", {"startnrdh", "pktedh"}},
    {"SG", {"startnrsg", "pktesg"}},
    {"RS", {"startnrgs", "pktegs"}},
    {"SL", {"startnrsl", "pktesl"}},
};

// The header fields of tblListenkopf the program knows, used or not.
const QSet<qlonglong> kKnownHeaderIds{0,  1,  2,  3,  4,  5,  6,  7,  8,  15, 16, 17, 18, 19, 21, 22, 23, 24, 25,
                                       26, 29, 30, 31, 32, 33, 34, 35, 36, 37, 40, 41, 42, 43, 44, 45, 46, 94};

// The value as a whole number, or nothing when it is missing or does not convert, as with an empty
// text or "abc". Comparing the result with a number is then simply false, which the filters on
// disziplin and aktiv rely on.
std::optional<qlonglong> whole(const QVariant &value)
{
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    return ok && value.isValid() ? std::optional<qlonglong>(number) : std::nullopt;
}

QString text(const QVariant &value)
{
    return value.isValid() ? value.toString() : QString();
}

// The header fields of a single discipline, by their id. Rows of other disciplines are skipped
// without a message, and when an id occurs twice the later row wins.
class Listenkopf
{
public:
    Listenkopf(const MdbTable &table, qlonglong dtyp)
    {
        for (const QVariantMap &row : table.rows) {
            if (whole(row.value("disziplin")) != dtyp)
                continue;
            const std::optional<qlonglong> id = whole(row.value("id"));
            // An unknown or unreadable id is logged and left out; it does not stop the import.
            if (!id || !kKnownHeaderIds.contains(*id))
                qWarning().noquote() << QStringLiteral("tblListenkopf: nicht vorgesehene Feld-ID %1 mit dem Wert \"%2\"")
                                            .arg(text(row.value("id")), text(row.value("value")));
            else
                m_fields.insert(*id, text(row.value("value")));
        }
    }

    // A field the file lacks reads as a null text, so race_row can ask for any id without checking
    // first.
    QString field(qlonglong id) const { return m_fields.value(id); }

    // A name field, with the club of the next field in parentheses when there is one.
    QString with_club(qlonglong name_id) const
    {
        // The club sits directly behind the name: with_club(3) reads fields 3 and 4. "Huber" and
        // "SC Tal" give "Huber (SC Tal)".
        const QString club = field(name_id + 1);
        return club.isEmpty() ? field(name_id) : field(name_id) + QStringLiteral(" (") + club + u')';
    }

private:
    QMap<qlonglong, QString> m_fields;
};

QString json(const OrderedRecord &record)
{
    return QString::fromUtf8(OrderedJson::write(OrderedJson::value(record)));
}

// Builds the race as an ordered list of column names and values. write_race makes its SQL from
// these keys, so each key has to be a column of wettkaempfe, and a key left out here leaves that
// column out of the statement.
OrderedRecord race_row(const QVariantMap &bewerb, const QVariantMap &disziplin, const Typ &typ,
                       const QString &letter, const Listenkopf &kopf)
{
    const QString temp_ziel = kopf.field(46);
    // Field 45 alone, or both fields joined: "-4" and "-1" become "-4 / -1".
    const QString temp = temp_ziel.isEmpty() ? kopf.field(45) : kopf.field(45) + QStringLiteral(" / ") + temp_ziel;
    // The place of the competition stands in when the header names no course.
    const QString strecke = kopf.field(15).isEmpty() ? text(bewerb.value("ort")) : kopf.field(15);
    OrderedRecord race{
        {"modus", QVariant::fromValue(typ.modus)},
        {"modus_auslosung", typ.modus_auslosung},
        {"f_wert", typ.f_wert ? FWerte::get_f_wert(letter) : QVariant()},
        {"name", disziplin.value("bewerbsbezeichnung")},
        {"disziplin", letter},
        // A race without number gets the empty number, not none: the uniqueness of name,
        // discipline and number then finds it again on a second import.
        {"code", disziplin.value("bewerbsnummer").isValid() ? text(disziplin.value("bewerbsnummer")) : QString("")},
        {"max_punkte", 250},
        {"zeitnehmer", kopf.field(0)},
        {"schiedsrichter", kopf.with_club(3)},
        {"rennleiter", kopf.with_club(5)},
        {"trainer", kopf.with_club(7)},
        {"strecke", json({{"1", strecke}})},
        {"streckendaten",
         json({{"1", OrderedJson::value({{"laenge", kopf.field(19)},
                                         {"hoehe_start", kopf.field(16)},
                                         {"hoehe_ziel", kopf.field(17)}})}})},
        {"kurssetzer", json({{"1", kopf.with_club(21)}, {"2", kopf.with_club(32)}})},
        {"startzeit", kopf.field(31)},
        {"startzeit2", kopf.field(42)},
        {"tore", json({{"1", OrderedJson::value({{"tore", kopf.field(29)}, {"richtungsaenderungen", kopf.field(30)}})},
                       {"2", OrderedJson::value({{"tore", kopf.field(40)}, {"richtungsaenderungen", kopf.field(41)}})}})},
        {"meteo", json({{"1", OrderedJson::value({{"wetter", kopf.field(43)}, {"schnee", kopf.field(44)},
                                                  {"temp", temp}})}})},
    };
    // Without a number of runs the column keeps its default.
    if (whole(disziplin.value("durchgaenge")))
        race.insert("laeufe", disziplin.value("durchgaenge"));
    return race;
}

// Columns an update of an existing race takes from the file; name, number, discipline and
// F-value stay.
const QStringList kUpdatedColumns{"modus", "modus_auslosung", "laeufe", "strecke", "max_punkte", "zeitnehmer",
                                  "schiedsrichter", "rennleiter", "trainer", "streckendaten", "kurssetzer",
                                  "startzeit", "startzeit2", "tore", "meteo"};

using Modus = DsvAlpinImporter::Modus;

// The race's id; nothing when inserting meets a race the event has already.
std::optional<qlonglong> write_race(const DsvAlpinFile &datei, qint64 veranstaltungs_id, Modus modus)
{
    // The column list, the placeholders and the parameters are all derived from the same keys, so
    // they cannot drift apart when race_row gains or loses a column.
    const OrderedRecord &race = datei.wettkampf;
    QVariantMap params{{":veranstaltungs_id", veranstaltungs_id}};
    QStringList placeholders{":veranstaltungs_id"};
    QStringList updates;
    for (const QString &column : race.keys()) {
        params.insert(u':' + column, race.value(column));
        placeholders.append(u':' + column);
        // In an upsert "excluded" is the row that could not be inserted, so the stored race takes
        // the file's value. Only columns present in the record get here: without a number of runs
        // in the file, an update leaves the stored laeufe alone.
        if (kUpdatedColumns.contains(column))
            updates.append(QStringLiteral("%1 = excluded.%1").arg(column));
    }
    // Stays empty for Ersetzen, which deletes the old race first and then inserts without a
    // conflict clause.
    QString conflict;
    if (modus == Modus::Einfuegen)
        conflict = QStringLiteral("ON CONFLICT DO NOTHING");
    else if (modus == Modus::Aktualisieren)
        conflict = QStringLiteral("ON CONFLICT DO UPDATE SET ") + updates.join(QStringLiteral(", "));

    // A race with a number is looked up by that number within the event, whatever its name; one
    // without a number by name and discipline. The delete has to come before the insert, which
    // would otherwise collide with the old race.
    if (modus == Modus::Ersetzen) {
        const QString code = race.value("code").toString();
        QVariantMap keys{{":veranstaltungs_id", veranstaltungs_id}};
        if (code.isEmpty()) {
            keys.insert(":name", race.value("name"));
            keys.insert(":disziplin", race.value("disziplin"));
        } else {
            keys.insert(":code", code);
        }
        KovraDatabase::exec(code.isEmpty()
                                ? QStringLiteral("DELETE FROM wettkaempfe WHERE veranstaltungs_id = :veranstaltungs_id "
                                                 "AND name = :name AND disziplin = :disziplin")
                                : QStringLiteral("DELETE FROM wettkaempfe WHERE veranstaltungs_id = :veranstaltungs_id "
                                                 "AND code = :code"),
                            keys);
        // If the deleted race was the event's last one, the competitors go too, so nobody who is
        // missing from the new file stays behind. While other races are left, the competitors
        // stay, as those races may need them.
        const QVariant left = KovraDatabase::select_one_field(
            QStringLiteral("SELECT count(*) FROM wettkaempfe WHERE veranstaltungs_id = :veranstaltungs_id"),
            {{":veranstaltungs_id", veranstaltungs_id}});
        if (left.toInt() == 0)
            KovraDatabase::exec(QStringLiteral("DELETE FROM wettkaempfer WHERE veranstaltungs_id = :veranstaltungs_id"),
                                {{":veranstaltungs_id", veranstaltungs_id}});
    }
    const QVariantList ids =
        KovraDatabase::select(QStringLiteral("INSERT INTO wettkaempfe (veranstaltungs_id, %1) VALUES (%2) %3 "
                                             "RETURNING id")
                                  .arg(race.keys().join(QStringLiteral(", ")),
                                       placeholders.join(QStringLiteral(", ")), conflict),
                              params)
            .value_or(QVariantList());
    // RETURNING yields no row when DO NOTHING skipped the insert, and this is how an existing race
    // is noticed. After DO UPDATE it yields the id of the race already stored, so updating and
    // inserting go on alike.
    if (ids.isEmpty())
        return std::nullopt;
    return ids.first().toLongLong();
}

// The file's competitors as the worker stages them, in file order, with bib, points and class.
const QStringList kStagedColumns{"zeile INTEGER PRIMARY KEY", "name", "vorname", "jahrgang", "geschlecht", "verein",
                                 "verband", "code", "disziplinen", "startnummer", "punkte", "klasse"};
// Rows staged between two looks at Abbrechen.
constexpr int kStep = 500;

// Copies the file's competitors into the temporary table in a transaction of its own, before the
// race's transaction begins. The slow work row by row is thus done before anything in the event is
// touched.
void stage_teilnehmer(const DsvAlpinFile &datei, const StagingTable &stage, WorkerProgress *progress)
{
    const QString code = datei.wettkampf.value("code").toString();
    // Competitors are registered under the race's number, or under the discipline when it has
    // none: "17" or else "SL".
    const QString disziplinen = code.isEmpty() ? datei.disziplin : code;
    // For "RS", for example, the bib comes from startnrgs and the points from pktegs.
    const auto [startnummer_spalte, punkte_spalte] = kStartnummerPunkte.value(datei.disziplin);
    KovraTransaction staging(KovraTransaction::Writes::TempOnly);
    // Prepared once and run for each competitor. The values are bound by position, so their order
    // below must follow kStagedColumns.
    KovraStatement insert(stage.insert_statement());
    int zeile = 0;
    for (const QVariantMap &t : datei.teilnehmer) {
        // At this point zeile is the number of rows already staged: 1200 competitors are looked at
        // after 0, 500 and 1000. Cancelling leaves the loop before the staging is committed.
        if (progress && zeile % kStep == 0) {
            progress->check();
            progress->report(zeile, datei.teilnehmer.size());
        }
        // The code comes from svid; the column code is used only when svid holds no whole number.
        QVariant federation_id = to_whole_number(t.value("svid"));
        if (federation_id.isNull())
            federation_id = to_whole_number(t.value("code"));
        // Brought to a whole number so that it matches the integer key of the class table in the
        // later join. A value that is no number becomes null and matches no class.
        const std::optional<qlonglong> klasse = whole(t.value("klasse"));
        // Rows are numbered from 1, and the statements in write_teilnehmer sort by this number.
        // Sex is stored in lower case, but a missing one stays null and does not become an empty
        // text.
        insert.run({++zeile, t.value("nachname"), t.value("vorname"), t.value("jahrgang"),
                    t.value("sex").isValid() ? QVariant(text(t.value("sex")).toLower()) : QVariant(), t.value("verein"),
                    t.value("nation"), federation_id, disziplinen, t.value(startnummer_spalte), t.value(punkte_spalte),
                    klasse ? QVariant(*klasse) : QVariant()});
    }
    staging.commit();
}

// The staged competitors (a known one, by name, first name, year and club, takes sex, association,
// code and registered races) and their starters (a known one takes bib and points), in file
// order as a loop over the rows would store them, each as one statement.
int write_teilnehmer(const DsvAlpinFile &datei, qint64 veranstaltungs_id, qlonglong wettkampf_id,
                     const QMap<qlonglong, qlonglong> &altersklassen, const StagingTable &stage)
{
    // A second temporary table, from the file's class number to the id of the stored class, so
    // that one statement can join the starters to their classes. With no classes in the file it
    // stays empty.
    const StagingTable klassen(QStringLiteral("mdb_klassen"), {QStringLiteral("klasse INTEGER PRIMARY KEY"),
                                                               QStringLiteral("id")});
    KovraStatement klasse(klassen.insert_statement());
    for (auto it = altersklassen.cbegin(); it != altersklassen.cend(); ++it)
        klasse.run({it.key(), it.value()});
    // SQLite needs the WHERE true: after a plain FROM it would read the ON of the conflict clause
    // as a join condition. Because the rows arrive in file order, a competitor listed twice ends
    // up with the values of the later line.
    KovraStatement(QStringLiteral("INSERT INTO wettkaempfer (veranstaltungs_id, name, vorname, jahrgang, geschlecht, "
                                  "verein, verband, code, disziplinen_meldesystem) SELECT ?1, name, vorname, jahrgang, "
                                  "geschlecht, verein, verband, code, disziplinen FROM %1 WHERE true ORDER BY zeile "
                                  "ON CONFLICT (veranstaltungs_id, name, vorname, jahrgang, verein) DO UPDATE SET "
                                  "geschlecht = excluded.geschlecht, verband = excluded.verband, code = excluded.code, "
                                  "disziplinen_meldesystem = excluded.disziplinen_meldesystem")
                       .arg(stage.name()))
        .run({veranstaltungs_id});
    // A new starter's calculated age group is the trigger's, which is set aside meanwhile.
    StarterTriggerSetAside trigger;
    // Must follow the insert above, since it finds each competitor's id by the same columns that
    // make a competitor unique. The LEFT JOIN keeps starters whose class is unknown and stores
    // them without one. A starter the race already has keeps both of its age group columns.
    KovraStatement(QStringLiteral("INSERT INTO starter (wettkampf_id, wettkaempfer_id, startnummer, punkte, "
                                  "wettkampf_altersklassen_id, berechnete_altersklassen_id) SELECT ?2, w.id, "
                                  "z.startnummer, z.punkte, k.id, %3 FROM %1 z "
                                  "JOIN wettkaempfer w ON w.veranstaltungs_id = ?1 AND w.name = z.name "
                                  "AND w.vorname = z.vorname AND w.jahrgang = z.jahrgang AND w.verein = z.verein "
                                  "LEFT JOIN %2 k ON k.klasse = z.klasse WHERE true ORDER BY z.zeile "
                                  "ON CONFLICT (wettkampf_id, wettkaempfer_id) DO UPDATE SET "
                                  "startnummer = excluded.startnummer, punkte = excluded.punkte")
                       .arg(stage.name(), klassen.name(), calculated_age_group(QStringLiteral("?2"), QStringLiteral("w"))))
        .run({veranstaltungs_id, wettkampf_id});
    // Put back inside the same transaction, so the steps that follow and the commit see the schema
    // with its trigger in place.
    trigger.restore();
    // Counts the file's records, so a competitor listed twice counts twice.
    return int(datei.teilnehmer.size());
}

} // namespace

// Checks from the outside in: suffix, tables, one single competition, its type, one active
// discipline. The first check that fails throws KovraApplicationError with a text for the user, so
// a DsvAlpinFile that is returned has passed them all.
DsvAlpinFile DsvAlpinImporter::read_mdb(const QString &path, MdbSource &source)
{
    if (QFileInfo(path).suffix() != QLatin1String("mdb"))
        throw KovraApplicationError(tr("Bitte wählen Sie eine .mdb Datei aus"));
    // Absolute, so that a name beginning with "-" never reads as an option of the tools.
    const QString mdb_path = QFileInfo(path).absoluteFilePath();
    return logging_failures(QStringLiteral("Import von ") + mdb_path, [&] {
        const QStringList tables = source.get_tables(mdb_path);
        if (!tables.contains(kBewerb) || !tables.contains(kDisziplin) || !tables.contains(kTeilnehmer))
            throw KovraApplicationError(
                tr("Die Datei {mdb_path} enthält nicht die erwarteten Tabellen.").replace("{mdb_path}", mdb_path));

        const MdbTable bewerb = source.get_data_from_table(mdb_path, kBewerb);
        // Exactly one row is required because the race is built from the first one; further
        // competitions would otherwise be dropped silently.
        if (bewerb.rows.size() != 1)
            throw KovraApplicationError(tr("Zur Zeit wird nur der Import von Dateien unterstützt, die genau einen "
                                           "Wettbewerb enthalten."));
        if (!bewerb.columns.contains("bname") || !bewerb.columns.contains("typ"))
            throw KovraApplicationError(tr("Die Tabelle tblBewerb enthält nicht die erwarteten Spalten."));
        const QVariant typ_value = bewerb.rows.first().value("typ");
        const std::optional<qlonglong> typ = whole(typ_value);
        if (!typ || !typen().contains(*typ))
            throw KovraApplicationError(
                tr("Der Wettkampf hat einen nicht unterstützten Typ: {bewerb}").replace("{bewerb}", shortened(text(typ_value))));

        // The table may hold several disciplines, but only the row marked with aktiv = 1 describes
        // the race. None or more than one is refused, as the choice would be arbitrary.
        QList<QVariantMap> aktiv;
        for (const QVariantMap &row : source.get_data_from_table(mdb_path, kDisziplin).rows)
            if (whole(row.value("aktiv")) == 1)
                aktiv.append(row);
        if (aktiv.size() != 1)
            throw KovraApplicationError(tr("Nicht erwartete Anzahl an aktiven Zeilen in der Tabelle tblDisziplin: {len}")
                                            .replace("{len}", QString::number(aktiv.size())));
        const QVariant dtyp_value = aktiv.first().value("dtyp");
        const std::optional<qlonglong> dtyp = whole(dtyp_value);
        if (!dtyp || !kDisziplinen.contains(*dtyp))
            throw KovraApplicationError(tr("Der Wettkampf hat eine nicht unterstützte Disziplin: {disziplin}")
                                            .replace("{disziplin}", shortened(text(dtyp_value))));

        DsvAlpinFile datei;
        datei.mdb_path = mdb_path;
        datei.disziplin = kDisziplinen.value(*dtyp);
        // The discipline's number picks the matching header rows. Without the table an empty one
        // is passed, and every header field then reads as empty.
        const Listenkopf kopf(tables.contains(kListenkopf) ? source.get_data_from_table(mdb_path, kListenkopf)
                                                          : MdbTable(),
                              *dtyp);
        datei.wettkampf = race_row(bewerb.rows.first(), aktiv.first(), typen().value(*typ), datei.disziplin, kopf);
        // An empty list has a meaning later on: write then skips the import of classes, and a race
        // without any may get those of the template.
        if (tables.contains(kKlasse))
            datei.klassen = source.get_data_from_table(mdb_path, kKlasse).rows;
        datei.teilnehmer = source.get_data_from_table(mdb_path, kTeilnehmer).rows;
        return datei;
    });
}

// Stores the file in the given mode and returns the number of competitor records, or nothing when
// Einfuegen meets a race the event already has. Each call stages the competitors anew, so it can
// be repeated with the same file in another mode.
std::optional<int> DsvAlpinImporter::write(const DsvAlpinFile &datei, qint64 veranstaltungs_id, Modus modus,
                                           WorkerProgress *progress)
{
    return logging_failures(QStringLiteral("Import von ") + datei.mdb_path, [&]() -> std::optional<int> {
        // Kept outside the block, whose end destroys the transaction, the sync setting and the
        // staging table, in this order, before optimize() runs.
        std::optional<int> count;
        {
            const StagingTable stage(QStringLiteral("mdb_teilnehmer"), kStagedColumns);
            stage_teilnehmer(datei, stage, progress);
            // Declared before the transaction so that it outlives it and is still in force at the
            // commit.
            const CommitWithoutSync ohne_sync;
            KovraTransaction transaction;
            const std::optional<qlonglong> wettkampf_id = write_race(datei, veranstaltungs_id, modus);
            // Leaves without a commit. The skipped insert changed nothing, so the caller can ask
            // its question and start again.
            if (!wettkampf_id)
                return std::nullopt;
            QMap<qlonglong, qlonglong> altersklassen;
            // Before the starters, which refer to the ids returned here. Old classes are removed
            // only when the race is being replaced.
            if (!datei.klassen.isEmpty())
                altersklassen = altersklassen_import(*wettkampf_id, datei.klassen, modus == Modus::Ersetzen);
            count = write_teilnehmer(datei, veranstaltungs_id, *wettkampf_id, altersklassen, stage);
            // After the starters, because computing their groups anew can only reach starters that
            // are already stored.
            set_wettkampf_altersklassen(*wettkampf_id);
            // Abbrechen up to here leaves the database as it was.
            if (progress)
                progress->check();
            transaction.commit();
        }
        KovraDatabase::optimize();
        return count;
    });
}

std::optional<int> DsvAlpinImporter::dsv_alpin_mdb_import(const DsvAlpinFile &datei, qint64 veranstaltungs_id,
                                                          const std::function<ImportAnswer()> &duplicate_question)
{
    // The database's own uniqueness rule decides whether the race exists, so no separate lookup
    // has to agree with it. The question comes up only when this attempt returns nothing.
    if (std::optional<int> count = write(datei, veranstaltungs_id, Modus::Einfuegen))
        return count;
    // Asked with no transaction open: the window goes on working while the box is shown.
    const ImportAnswer antwort = duplicate_question();
    if (antwort == ImportAnswer::Ja)
        return write(datei, veranstaltungs_id, Modus::Ersetzen);
    if (antwort == ImportAnswer::Nein)
        return write(datei, veranstaltungs_id, Modus::Aktualisieren);
    // With any other answer nothing has been stored, and the caller gets no count.
    return std::nullopt;
}

// Stores the file's classes for the race and returns the id of each by its number in the file. The
// file gives only the youngest year of birth of a class, while the table wants ages, so the oldest
// year is taken from the neighbouring class and both are subtracted from the reference year. With
// 2024, a class up to 2012 and the next older one up to 2010, the first covers 2011 to 2012, ages
// 12 to 13.
QMap<qlonglong, qlonglong> DsvAlpinImporter::altersklassen_import(qint64 wettkampf_id,
                                                                 const QList<QVariantMap> &klassen, bool replace)
{
    // The year the season began: the event's year, or the year before when its day lies before the
    // season's first day. With a season starting on 1 July, an event on 18 January 2025 counts as
    // 2024 and one on 6 December 2025 as 2025. An unreadable start date makes the whole sum null.
    const QVariant referenzjahr = KovraDatabase::select_one_field(
        QStringLiteral("SELECT CAST(strftime('%Y', v.datum_von) AS INTEGER) + CASE WHEN strftime('%m%d', v.datum_von) "
                       ">= strftime('%m%d', v.startdatum_wettkampfjahr) THEN 0 ELSE -1 END "
                       "FROM wettkaempfe w JOIN veranstaltungen v ON v.id = w.veranstaltungs_id WHERE w.id = :id"),
        {{":id", wettkampf_id}});
    const std::optional<qlonglong> jahr = whole(referenzjahr);
    if (!jahr)
        throw KovraApplicationError(tr("Die Veranstaltung hat kein gültiges Anfangsdatum, daher können die "
                                       "Altersklassen der Datei nicht berechnet werden."));

    // Per sex, youngest class first: a class reaches back to the year after the next older
    // class's youngest year; the oldest class reaches back to 1900.
    QList<QVariantMap> sorted = klassen;
    // Sex is compared in lower case, so "M" and "m" form one group. Within it a later year comes
    // first, and a class without a readable year counts as 0 and goes last.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QVariantMap &a, const QVariantMap &b) {
        const QString ga = text(a.value("geschlecht")).toLower();
        const QString gb = text(b.value("geschlecht")).toLower();
        if (ga != gb)
            return ga < gb;
        return whole(a.value("bis_jahrgang")).value_or(0) > whole(b.value("bis_jahrgang")).value_or(0);
    });
    QMap<qlonglong, qlonglong> von_jahrgang;
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        // The next entry is the next older class only while the sex is the same; at the change of
        // sex the current class is the oldest of its group. Classes up to 2012, 2010 and 2006
        // start in 2011, 2007 and 1900.
        const bool older_of_same_sex =
            i + 1 < sorted.size()
            && text(sorted.at(i + 1).value("geschlecht")).toLower() == text(sorted.at(i).value("geschlecht")).toLower();
        von_jahrgang.insert(whole(sorted.at(i).value("id")).value_or(0),
                            older_of_same_sex ? whole(sorted.at(i + 1).value("bis_jahrgang")).value_or(0) + 1 : 1900);
    }

    // Clears what the race already has, so only the file's classes remain. In the other modes
    // existing classes stay, and one that collides with the file is renamed below.
    if (replace)
        KovraDatabase::exec(QStringLiteral("DELETE FROM wettkampf_altersklassen WHERE wettkampf_id = :id"),
                            {{":id", wettkampf_id}});
    // A second sorted copy, since the first is ordered by sex and age: the classes are inserted by
    // their number in the file, whatever the order of its rows.
    QList<QVariantMap> by_id = klassen;
    std::stable_sort(by_id.begin(), by_id.end(), [](const QVariantMap &a, const QVariantMap &b) {
        return whole(a.value("id")).value_or(0) < whole(b.value("id")).value_or(0);
    });
    QMap<qlonglong, qlonglong> ids;
    for (const QVariantMap &k : by_id) {
        const qlonglong id = whole(k.value("id")).value_or(0);
        const QVariant bis_jahrgang = k.value("bis_jahrgang");
        // On a collision only the two names are taken over; ages and order stay as stored.
        // RETURNING gives the id in both cases, so the map is complete for new and existing
        // classes. The younger limit of birth years gives the lower age and the older one the
        // upper age.
        const QVariantList inserted =
            KovraDatabase::select(
                QStringLiteral("INSERT INTO wettkampf_altersklassen (wettkampf_id, altersklasse, altersklasse_kurz, "
                               "geschlecht, alter_von, alter_bis, startreihenfolge_a, startreihenfolge_b, "
                               "relative_staerke, active) VALUES (:wettkampf_id, :name, :name, :geschlecht, "
                               ":alter_von, :alter_bis, :sortpos, :sortpos, 0, 1) ON CONFLICT DO UPDATE SET "
                               "altersklasse = excluded.altersklasse, altersklasse_kurz = excluded.altersklasse_kurz "
                               "RETURNING id"),
                {{":wettkampf_id", wettkampf_id},
                 {":name", k.value("klname")},
                 {":geschlecht", text(k.value("geschlecht")).toLower()},
                 {":alter_von", *jahr - whole(bis_jahrgang).value_or(0)},
                 {":alter_bis", *jahr - von_jahrgang.value(id)},
                 {":sortpos", k.value("sortpos")}})
                .value_or(QVariantList());
        // A class without an id would leave its starters unassigned, so the import stops here,
        // before the commit.
        if (inserted.size() != 1)
            throw KovraApplicationError(tr("Fehler beim Importieren der Altersklassen:") + u'\n'
                                        + tr("{0} (bis  {1}) konnte nicht gespeichert werden.")
                                              .replace("{0}", shortened(text(k.value("klname"))))
                                              .replace("{1}", shortened(text(bis_jahrgang))));
        ids.insert(id, inserted.first().toLongLong());
    }
    qInfo().noquote() << QStringLiteral("%1 Altersklassen aus der Datei importiert").arg(ids.size());
    return ids;
}

// Gives a race that has no age classes those of the template FIS/DWO. Classes from the file, or
// ones stored earlier, are left as they are.
void DsvAlpinImporter::set_wettkampf_altersklassen(qint64 wettkampf_id)
{
    const QVariantMap params{{":id", wettkampf_id}};
    const QVariant vorlage =
        KovraDatabase::select_one_field(QStringLiteral("SELECT id FROM altersklassen_vorlagen WHERE name = 'FIS/DWO'"));
    const QVariant vorhanden = KovraDatabase::select_one_field(
        QStringLiteral("SELECT count(*) FROM wettkampf_altersklassen WHERE wettkampf_id = :id"), params);
    // The assignment below uses the fixed id 1, so the lookup by name first makes sure that this
    // id belongs to the expected template. If the template is missing or has another id, nothing
    // is assigned.
    if (whole(vorlage) != 1 || vorhanden.toInt() != 0)
        return;
    KovraDatabase::altersklassen_aus_vorlage_zuweisen(int(wettkampf_id), 1);
    // Rewriting the year of birth makes the schema's triggers compute the starters' groups anew.
    KovraDatabase::exec(QStringLiteral("UPDATE wettkaempfer SET jahrgang = jahrgang WHERE veranstaltungs_id = "
                                       "(SELECT veranstaltungs_id FROM wettkaempfe WHERE id = :id)"),
                        params);
}
