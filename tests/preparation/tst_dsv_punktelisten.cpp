/*
 * Follows points lists from text files into the database and entries from such lists into an
 * event. The file name gives a DSV list its category and calendar week, the reader turns lines
 * into entries, and the import puts the new list in place of the stored one of the same category.
 * The take-over then writes entries as competitors and, given a race, as starters. init() opens a
 * new database for each test, whereas the folder of written files is shared by them.
 */
#include "core/exceptions.h"
#include "database/database.h"
#include "preparation/dsv_punktelisten.h"
#include "preparation/punktelisten.h"

#include "support/punktelistenfixtures.h"
#include "support/failuretext.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <sqlite3.h>

using PunktelistenFixtures::line;
using PunktelistenFixtures::trailer;

namespace {

// The umlauts take two bytes in UTF-8 but one character once decoded. Cutting columns out of the
// bytes would shift the fields behind the name.
const QString kMueller = line({12345, "Müller", "Jörg", "2008", "SC Öhringen", "WSV", "45,20", "M"});
// Has no points and the sex F, which the take-over stores as w.
const QString kBerg = line({12346, "Berg", "Lena", "2009", "TSV Berg", "BSV", "", "F"});

// The multi-row inserts into dsv_punkte the connection runs, as their row counts.
int trace_inserts(unsigned, void *context, void *, void *sql)
{
    // SQLite passes the statement's text with its placeholders still in it, so rows can be counted
    // without looking at values.
    const QString text = QString::fromUtf8(static_cast<const char *>(sql));
    // The space after the table name keeps inserts into dsv_punktelisten out. Each row opens its
    // own bracket, so counting "(?" gives the number of rows in the statement.
    if (text.startsWith("INSERT INTO dsv_punkte "))
        static_cast<QList<int> *>(context)->append(int(text.count("(?")));
    return 0;
}

} // namespace

class TestDsvPunktelisten : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDb> m_db;
    // Lives as long as the test object, so files of earlier tests are still there when a name such
    // as DSVA2503.txt is used again.
    QTemporaryDir m_files;

    // Writes the lines with CRLF ends and returns the path for the import. The file is closed on
    // return, so its content is on disk before the reader opens it.
    QString list_file(const QString &name, const QStringList &lines)
    {
        const QString path = m_files.filePath(name);
        QFile f(path);
        // Truncating matters because a shorter list may follow a longer one under the same name.
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(lines.join("\r\n").toUtf8() + "\r\n");
        return path;
    }

    // One row per stored list with the number of its entries, so a test sees both a list left over
    // and entries lost. The order by category makes the result comparable.
    QList<QVariantList> lists()
    {
        return m_db->query("SELECT kategorie, dateiname, kalenderwoche, (SELECT count(*) FROM dsv_punkte "
                           "WHERE list_id = l.id) FROM dsv_punktelisten l ORDER BY kategorie");
    }

private Q_SLOTS:
    void init()
    {
        m_db = std::make_unique<TestDb>();
        m_db->open_default_connection();
    }

    void cleanup() { m_db.reset(); }

    // An empty category means that the name must not be recognised. The four digits are year and
    // week: 2503 becomes 2025KW03.
    void vocabulary_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("kategorie");
        QTest::addColumn<QString>("woche");
        QTest::newRow("aktive") << "/tmp/x/DSVA2503.txt" << "DSV Aktive" << "2025KW03";
        QTest::newRow("schueler, any case") << "dsvsa2412.TXT" << "DSV Schüler" << "2024KW12";
        QTest::newRow("kinder") << "C:/Listen/DSVKA2501.txt" << "DSV Kinder" << "2025KW01";
        // The pattern must reach the end of the name, so a backup copy is not taken for a list.
        QTest::newRow("not at the end") << "DSVA2503.txt.bak" << "" << "";
        QTest::newRow("other") << "readme.txt" << "" << "";
    }

    void vocabulary()
    {
        QFETCH(QString, path);
        QFETCH(QString, kategorie);
        QFETCH(QString, woche);
        const auto liste = Punktelisten::dsv_liste(path);
        QCOMPARE(liste.has_value(), !kategorie.isEmpty());
        // Guards the access for names that are not recognised, which have no category or week to
        // compare.
        if (liste) {
            QCOMPARE(liste->kategorie, kategorie);
            QCOMPARE(liste->kalenderwoche, woche);
        }
    }

    void readerSlicesDecodedText()
    {
        // The empty line between the two rows is skipped and yields no entry.
        const Punkteliste liste = DSVPunktelistenReader::read_list(kMueller + "\n\n" + kBerg + "\n", 5, "DSVA2503.txt");
        QCOMPARE(liste.eintraege.size(), 2);
        const PointsListEntry &e = liste.eintraege.first();
        QCOMPARE(e.dsv_id, 12345);
        QCOMPARE(e.name, "Müller");
        QCOMPARE(e.vorname, "Jörg");
        QCOMPARE(e.jahrgang, 2008);
        QCOMPARE(e.verein, "SC Öhringen");
        QCOMPARE(e.verband, "WSV");
        // The list writes 45,20 with a decimal comma, which is stored as the number 45.2.
        QCOMPARE(e.punkte, QVariant(45.2));
        QCOMPARE(e.geschlecht, "M");
        // Blank points mean no points and stay null; 0 would be a result.
        QVERIFY(liste.eintraege.last().punkte.isNull());
    }

    void readerRefusesNonNumbers()
    {
        const QString bad = line({1, "X", "Y", "19x8", "V", "A", "", "M"});
        QCOMPARE(failure_text([&] { DSVPunktelistenReader::read_list(kMueller + "\n" + bad, 5, "DSVA2503.txt"); }),
                 "Punkteliste DSVA2503.txt, Zeile 2: Der Jahrgang \"19x8\" ist keine ganze Zahl.");
    }

    // A row holds either the expected number or the expected refusal; points() decides by whether
    // the refusal is empty.
    void points_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("points");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("decimal point") << "12.75" << QVariant(12.75) << QString();
        QTest::newRow("decimal comma") << "12,75" << QVariant(12.75) << QString();
        // A whole number keeps its value: 980 is not read as 9.80.
        QTest::newRow("whole") << "980" << QVariant(980.0) << QString();
        QTest::newRow("sign") << "+3.5" << QVariant(3.5) << QString();
        // Text that merely begins with a number is refused, not cut down to 1.5.
        QTest::newRow("trailing letter") << "1.5x" << QVariant()
                                         << "Punkteliste DSVA2503.txt, Zeile 1: Die Punkte \"1.5x\" sind keine Zahl.";
    }

    void points()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, points);
        QFETCH(QString, refusal);
        const QString row = line({12345, "Müller", "Jörg", "2008", "SC Öhringen", "WSV", text, "M"});
        if (!refusal.isEmpty()) {
            QCOMPARE(failure_text([&] { DSVPunktelistenReader::read_list(row, 5, "DSVA2503.txt"); }), refusal);
            return;
        }
        // value(0) gives a default entry if the list is empty, so a lost row shows as a failed
        // comparison and not as an access out of range.
        QCOMPARE(DSVPunktelistenReader::read_list(row, 5, "DSVA2503.txt").eintraege.value(0).punkte, points);
    }

    void trailerRow_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("entries");
        // The text after the trailer is no valid row and would be refused if it were parsed, so
        // reading has to stop at the trailer.
        QTest::newRow("rows after the trailer") << QStringList{kMueller, trailer(), "Stand: 15.01.2025 keine Zahl"} << 1;
        QTest::newRow("no trailer") << QStringList{kMueller, kBerg} << 2;
        // Nothing is read after the trailer, but the list itself is still stored, with 0 entries.
        QTest::newRow("trailer first") << QStringList{trailer(), kMueller} << 0;
    }

    void trailerRow()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, entries);
        QCOMPARE(DSVPunktelistenReader::import_lists_to_db({list_file("DSVA2503.txt", lines)}), entries);
        QCOMPARE(lists(), (QList<QVariantList>{{"DSV Aktive", "DSVA2503.txt", "2025KW03", entries}}));
    }

    void newerListReplacesOnlyItsCategory()
    {
        // The name notes.txt fits no category, so the file is passed over without an error and
        // leaves no list.
        DSVPunktelistenReader::import_lists_to_db({list_file("DSVA2503.txt", {kMueller, kBerg}),
                                                   list_file("DSVSA2503.txt", {kBerg}),
                                                   list_file("notes.txt", {"keine Liste"})});
        // The result counts the entries of this call, not those already stored.
        QCOMPARE(DSVPunktelistenReader::import_lists_to_db({list_file("DSVA2504.txt", {kBerg})}), 1);
        QCOMPARE(lists(), (QList<QVariantList>{{"DSV Aktive", "DSVA2504.txt", "2025KW04", 1},
                                               {"DSV Schüler", "DSVSA2503.txt", "2025KW03", 1}}));
    }

    // The first row of the new list is valid and the second lacks its association. The import has
    // to undo the whole list, including the replacement of the old one.
    void failingListKeepsThePreviousOne()
    {
        DSVPunktelistenReader::import_lists_to_db({list_file("DSVA2503.txt", {kMueller, kBerg})});
        const QString no_association = line({12347, "Ohne", "Verband", "2010", "SC", "", "", "M"});
        const QString message = failure_text([&] {
            DSVPunktelistenReader::import_lists_to_db({list_file("DSVA2504.txt", {kBerg, no_association})});
        });
        // The message opens with the file and closes with the cause, so both ends are checked
        // separately.
        QVERIFY2(message.startsWith("Die Punkteliste DSVA2504.txt konnte nicht gespeichert werden:\n"),
                 qPrintable(message));
        QVERIFY2(message.endsWith("Das Pflichtfeld \"verband\" ist nicht gefüllt."), qPrintable(message));
        QCOMPARE(lists(), (QList<QVariantList>{{"DSV Aktive", "DSVA2503.txt", "2025KW03", 2}}));
    }

    void entriesGoInBatchesOfAThousand()
    {
        QList<int> statements;
        // The trace belongs to one connection, so it has to be the one the import writes through.
        sqlite3 *handle = KovraDatabase::sqlite_handle();
        sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, trace_inserts, &statements);
        const QString path = m_files.filePath("DSVA2503.txt");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(PunktelistenFixtures::generated_list(2500).toUtf8());
        // The file object lives until the end of the test. Without closing it here, buffered text
        // might not be on disk when the import reads the file.
        f.close();
        const int stored = DSVPunktelistenReader::import_lists_to_db({path});
        // Removes the trace before statements goes out of scope, as SQLite holds a bare pointer to
        // it.
        sqlite3_trace_v2(handle, 0, nullptr, nullptr);
        QCOMPARE(stored, 2500);
        // 2500 entries make two full batches and a rest of 500.
        QCOMPARE(statements, (QList<int>{1000, 1000, 500}));
        QCOMPARE(m_db->value("SELECT count(*) FROM dsv_punkte"), QVariant(2500));
    }

    void pistenbuchListGetsNAForMissingAssociations()
    {
        QStringDecoder decoder("windows-1252");
        // This file name carries no week, so 2025KW04 has to come from the content. The bytes are
        // decoded first because the reader works on characters.
        const Punkteliste liste = DSVPunktelistenReader::read_list(
            decoder.decode(PunktelistenFixtures::pistenbuch_list("2025KW04")), 6, "lsv_SkiAlpin.txt");
        QCOMPARE(PistenbuchPunktelistenDownload::import_df(liste), 2);
        QCOMPARE(lists(), (QList<QVariantList>{{"Pistenbuch", "lsv_SkiAlpin.txt", "2025KW04", 2}}));
        // The second entry has no association and gets N/A, whereas the DSV import refuses such a
        // row.
        QCOMPARE(m_db->query("SELECT dsv_id, name, verband FROM dsv_punkte ORDER BY dsv_id"),
                 (QList<QVariantList>{{100001, "Müller", "RKM"}, {100002, "Berg", "N/A"}}));
    }

    // The second call changes points and association of a competitor already taken over. Both
    // calls return 2, and the table still holds two rows, so entries are matched and not added
    // again.
    void takeOverTwiceUpdates()
    {
        const qint64 event = m_db->value("INSERT INTO veranstaltungen (bezeichnung, datum_von) "
                                         "VALUES ('Cup', '2025-01-15') RETURNING id").toLongLong();
        const qint64 race = m_db->value("INSERT INTO wettkaempfe (veranstaltungs_id, name, disziplin) "
                                        "VALUES (:v, 'SL', 'SL') RETURNING id", {{":v", event}}).toLongLong();
        QList<PointsListEntry> rows = DSVPunktelistenReader::read_list(kMueller + "\n" + kBerg, 5, "x").eintraege;
        QCOMPARE(WkvTransfer::wettkaempfer_uebernehmen(rows, event, race), 2);
        rows[0].punkte = 40.5;
        rows[0].verband = "BSV";
        QCOMPARE(WkvTransfer::wettkaempfer_uebernehmen(rows, event, race), 2);
        // The code is the DSV number as text, and M and F from the list become m and w. Berg has
        // no points in the list and keeps null as a starter.
        QCOMPARE(m_db->query("SELECT w.name, w.geschlecht, w.verband, w.code, s.punkte FROM wettkaempfer w "
                             "JOIN starter s ON s.wettkaempfer_id = w.id ORDER BY w.id"),
                 (QList<QVariantList>{{"Müller", "m", "BSV", "12345", 40.5}, {"Berg", "w", "BSV", "12346", {}}}));
        // Without a race only competitors are written.
        QCOMPARE(WkvTransfer::wettkaempfer_uebernehmen({}, event), 0);
    }

    void takeOverRefusesAnUnknownSex()
    {
        const qint64 event = m_db->value("INSERT INTO veranstaltungen (bezeichnung) VALUES ('Cup') RETURNING id")
                                 .toLongLong();
        QList<PointsListEntry> rows = DSVPunktelistenReader::read_list(kMueller + "\n" + kBerg, 5, "x").eintraege;
        // The first row stays valid, so the count of 0 below shows that a refusal in the second
        // row leaves nothing of the first.
        rows[1].geschlecht.clear();
        QCOMPARE(failure_text([&] { WkvTransfer::wettkaempfer_uebernehmen(rows, event); }), "Ungültiges Geschlecht: ''");
        QCOMPARE(m_db->value("SELECT count(*) FROM wettkaempfer"), QVariant(0));
    }
};

KOVRA_TEST_MAIN(TestDsvPunktelisten)
#include "tst_dsv_punktelisten.moc"
