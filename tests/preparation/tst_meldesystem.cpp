/*
 * Checks how events and registrations from web answers get into the local database. Every test
 * function and data row runs between init() and cleanup() and so has its own TestDb. The tests
 * pass RegistrationImport an answer built in memory, then compare the returned counts, the stored
 * rows or the text of the refusal. The import calls take no database handle, so they rely on the
 * default connection opened in init().
 */
#include "core/exceptions.h"
#include "preparation/registration_import.h"

#include "support/failuretext.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QJsonDocument>

namespace {

// The web client's answer to a JSON body.
QVariant answer(const QByteArray &json)
{
    // The import expects the entries under "r". Text that is not valid JSON would not throw here:
    // fromJson() gives a null document and "r" an invalid QVariant.
    return QVariantMap{{"elapsed", 0.1}, {"r", QJsonDocument::fromJson(json).toVariant()}};
}

// Both entries name event 77, so a test that wants them stored must insert that event first. The
// birth year comes once as the string "2012" and once as the number 2011; both must be read back
// as numbers.
const QByteArray kMeldungen = R"([
    {"veranstaltungs_id": 77, "id": 501, "name": "Arm", "vorname": "Ada", "geschlecht": "w", "jahrgang": "2012",
     "verein": "SC Quernau", "verband": "RKM", "disziplinen": "Slalom", "handy": "0170", "email": "a@example.org"},
    {"veranstaltungs_id": 77, "id": 502, "name": "Bein", "vorname": "Bo", "geschlecht": "m", "jahrgang": 2011,
     "verein": "TSV Berg", "verband": "RKM", "disziplinen": "Slalom,Riesenslalom", "handy": "", "email": ""}
])";

} // namespace

class TestMeldesystem : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDb> m_db;

private Q_SLOTS:
    void init()
    {
        m_db = std::make_unique<TestDb>();
        m_db->open_default_connection();
    }

    // init() builds the new database before its assignment would free the old one. Releasing it
    // here keeps two from being open at once.
    void cleanup() { m_db.reset(); }

    void eventsNotStoredYetAreInsertedWithTheirRaces()
    {
        // The answer below sends this event's id as the string "2"; it must still match the stored
        // number 2, or Kreiscup 2 would be inserted again.
        m_db->query("INSERT INTO veranstaltungen (bezeichnung, id_meldesystem) VALUES ('Schon da', 2)");
        const RegistrationImport::Veranstaltungen result = RegistrationImport::veranstaltungen_to_db(answer(R"([
            {"id": 1, "bezeichnung": "Kreiscup 1", "bezeichnung_kurz": "KC1", "ort": "Quernau", "datum": "2025-01-18",
             "disziplinen": "Slalom, Riesenslalom, Parallel"},
            {"id": "2", "bezeichnung": "Kreiscup 2", "bezeichnung_kurz": "KC2", "ort": "Berg", "datum": "2025-02-01",
             "disziplinen": "Slalom"},
            {"id": 3, "bezeichnung": "Vereinsmeisterschaft", "bezeichnung_kurz": "VM", "ort": "Quernau",
             "datum": "2025-03-01", "disziplinen": ""}
        ])"));
        // Of three events, 2 is known and 1 and 3 are new. Both races belong to event 1: Slalom
        // and Riesenslalom give one each, Parallel gives none, and the empty list of event 3 gives
        // none either.
        QCOMPARE(result.veranstaltungen, 2);
        QCOMPARE(result.wettkaempfe, 2);
        QCOMPARE(m_db->query("SELECT bezeichnung, bezeichnung_kurz, ort, datum_von, datum_bis, id_meldesystem "
                             "FROM veranstaltungen ORDER BY id"),
                 (QList<QVariantList>{{"Schon da", {}, {}, {}, {}, 2},
                                      {"Kreiscup 1", "KC1", "Quernau", "2025-01-18", "2025-01-18", 1},
                                      {"Vereinsmeisterschaft", "VM", "Quernau", "2025-03-01", "2025-03-01", 3}}));
        QCOMPARE(m_db->query("SELECT v.bezeichnung, w.name, w.disziplin, w.laeufe FROM wettkaempfe w "
                             "JOIN veranstaltungen v ON v.id = w.veranstaltungs_id ORDER BY w.id"),
                 (QList<QVariantList>{{"Kreiscup 1", "Slalom", "SL", 2}, {"Kreiscup 1", "Riesenslalom", "RS", 2}}));
    }

    void registrationsAreInsertedOnce()
    {
        m_db->query("INSERT INTO veranstaltungen (bezeichnung, id_meldesystem) VALUES ('Kreiscup', 77)");
        QCOMPARE(RegistrationImport::meldungen_to_db(answer(kMeldungen)), 2);
        QCOMPARE(m_db->query("SELECT name, jahrgang, disziplinen_meldesystem, handy, id_meldesystem FROM wettkaempfer "
                             "ORDER BY id"),
                 (QList<QVariantList>{{"Arm", 2012, "Slalom", "0170", 501}, {"Bein", 2011, "Slalom,Riesenslalom", "", 502}}));
        // The same answer again adds nothing, and the return value counts only new rows.
        QCOMPARE(RegistrationImport::meldungen_to_db(answer(kMeldungen)), 0);
    }

    void unknownEventWritesNothing()
    {
        QCOMPARE(failure_text([] { RegistrationImport::meldungen_to_db(answer(kMeldungen)); }),
                 "In der lokalen Datenbank wurde keine Veranstaltung mit der Meldesystem-ID 77 gefunden.");
        // The refusal must come before the first insert, or be rolled back.
        QCOMPARE(m_db->value("SELECT count(*) FROM wettkaempfer"), QVariant(0));
    }

    void answersWithoutEntries_data()
    {
        QTest::addColumn<QVariant>("response");
        QTest::newRow("empty list") << answer("[]");
        QTest::newRow("no list") << answer(R"({"fehler": "x"})");
        // Built by hand because answer() always sets "r".
        QTest::newRow("no r") << QVariant(QVariantMap{{"elapsed", 0.1}, {"raw", QByteArray("<html>")}});
    }

    void answersWithoutEntries()
    {
        QFETCH(QVariant, response);
        QCOMPARE(failure_text([&] { RegistrationImport::veranstaltungen_to_db(response); }),
                 "Die Webservice-Antwort konnte nicht verarbeitet werden, oder im Meldesystem sind keine "
                 "Veranstaltungen für diesen Zeitraum vorhanden.");
        QCOMPARE(failure_text([&] { RegistrationImport::meldungen_to_db(response); }),
                 "Die Webservice-Antwort konnte nicht verarbeitet werden, oder im Meldesystem liegen keine Meldungen "
                 "für diese Veranstaltung vor.");
    }
};

KOVRA_TEST_MAIN(TestMeldesystem)
#include "tst_meldesystem.moc"
