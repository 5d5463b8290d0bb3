/*
 * Feeds participant replies into SwltDatabase and checks the rows that arrive in a database built
 * anew for each test. The import test fetches its participants through a web service client
 * connected to a fake portal, while the refusal tests build replies by hand and compare the exact
 * error text. A refused reply must leave wettkaempfer empty, which the tests confirm by counting
 * its rows after the exception. Both events inserted by init() matter: one has the portal's
 * number, the other shows that a foreign event is left alone.
 */
#include "core/exceptions.h"
#include "database/database.h"
#include "results/swlt.h"
#include "results/swlt_database.h"

#include "support/failuretext.h"
#include "support/fakestartwerk.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <memory>

namespace {

// Fills in a matching count and the message "ok", so a caller can spoil one detail and know that
// this detail caused the refusal.
SwtnStruct reply_of(const QList<SwTeilnehmer> &teilnehmer)
{
    SwtnStruct reply;
    reply.Fehlermeldung = "ok";
    reply.Teilnehmer = teilnehmer;
    reply.AnzTeilnehmer = int(teilnehmer.size());
    return reply;
}

// Gives the error text only for a KovraRuntimeException. No failure or another exception type
// yields an empty string, which cannot equal the messages the tests expect.
QString refusal_of(const SwtnStruct &reply, const QString &bewerb)
{
    const auto [kind, text] = failure_of([&] { SwltDatabase::write_meldungen_to_db(reply, bewerb, "Slalom"); });
    return kind == QLatin1String("KovraRuntimeException") ? text : QString();
}

} // namespace

class TestSwltDatenbank : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDb> m_db;
    // Id of the 'Cup' event, which imported rows must carry in veranstaltungs_id.
    int m_event = 0;

    QVariant value(const QString &sql) { return KovraDatabase::select_one_field(sql); }

private Q_SLOTS:
    void init()
    {
        // The static KovraDatabase calls below name no connection, so the default one has to be
        // open before them.
        m_db = std::make_unique<TestDb>();
        m_db->open_default_connection();
        // RETURNING id makes the insert deliver the new key as its single field.
        m_event = KovraDatabase::select_one_field("INSERT INTO veranstaltungen (bezeichnung, startwerk_de_bewerbsnr, "
                                                  "startwerk_de_passwort) VALUES ('Cup', :nr, 'alt') RETURNING id",
                                                  {{":nr", FakeStartwerk::bewerb}})
                      .toInt();
        KovraDatabase::exec("INSERT INTO veranstaltungen (bezeichnung, startwerk_de_bewerbsnr) VALUES ('Pokal', '1122')");
    }

    void cleanup() { m_db.reset(); }

    void importsTheFetchedParticipantsOnce()
    {
        FakeStartwerk portal;
        SwltWebservices client(portal.server().baseUrl());
        client.login_live_timing(FakeStartwerk::bewerb, FakeStartwerk::passwort);
        // The event is chosen after the login and before the participants are requested.
        client.update_data([](SwltStruct &d) { d.VeranstNr = "2"; });
        client.get_teilnehmer();

        QCOMPARE(SwltDatabase::write_meldungen_to_db(client.swlt_teilnehmer(), client.swlt_data().Bewerb,
                                                      "Cup, Slalom Jugend"),
                 3);
        // typeof() shows that the year, which arrives as text, is stored as a number. The last
        // column folds three NULL checks into one value, 1 when all three hold.
        const auto rows = KovraDatabase::select(
            "SELECT veranstaltungs_id, name, vorname, geschlecht, jahrgang, typeof(jahrgang), verein, verband, "
            "disziplinen_meldesystem, handy IS NULL AND email IS NULL AND id_meldesystem IS NULL "
            "FROM wettkaempfer ORDER BY id");
        QCOMPARE(rows->size(), 3);
        QCOMPARE(rows->at(0).toList(), QVariantList({m_event, "Gruber", "Lena", "w", 2012, "integer", "SC Bergdorf",
                                                     "SVQ", "Cup, Slalom Jugend", 1}));
        QCOMPARE(rows->at(1).toList().value(3), QVariant("m"));
        // mid(1, 4) cuts out name, vorname, geschlecht and jahrgang.
        QCOMPARE(rows->at(2).toList().mid(1, 4), QVariantList({"Müller", "Sophie", "w", 2013}));
        QCOMPARE(rows->at(2).toList().value(7), QVariant(""));

        // Importing the same people again adds nothing, even though the discipline text now
        // differs.
        QCOMPARE(SwltDatabase::write_meldungen_to_db(client.swlt_teilnehmer(), FakeStartwerk::bewerb, "Slalom"), 0);
        QCOMPARE(value("SELECT count(*) FROM wettkaempfer"), QVariant(3));
    }

    void badParticipantChangesNothing_data()
    {
        QTest::addColumn<QString>("jahrgang");
        QTest::addColumn<QString>("geschlecht");
        QTest::addColumn<QString>("message");
        QTest::newRow("year with letters") << "20x1" << "m"
                                           << "Der Teilnehmer Huber, Jonas (SC Bergdorf) hat keinen gültigen Jahrgang: "
                                              "\"20x1\". Es wurde niemand importiert.";
        QTest::newRow("no year") << "" << "m"
                                 << "Der Teilnehmer Huber, Jonas (SC Bergdorf) hat keinen gültigen Jahrgang: \"\". "
                                    "Es wurde niemand importiert.";
        QTest::newRow("unknown gender") << "2011" << "x"
                                        << "Der Teilnehmer Huber, Jonas (SC Bergdorf) hat kein gültiges Geschlecht "
                                           "(m oder w): \"x\". Es wurde niemand importiert.";
        QTest::newRow("no gender") << "2011" << ""
                                   << "Der Teilnehmer Huber, Jonas (SC Bergdorf) hat kein gültiges Geschlecht "
                                      "(m oder w): \"\". Es wurde niemand importiert.";
    }

    void badParticipantChangesNothing()
    {
        QFETCH(QString, jahrgang);
        QFETCH(QString, geschlecht);
        QFETCH(QString, message);
        // The valid participant comes first, so a row count of 0 proves that she is not kept when
        // the second one is refused.
        const SwtnStruct reply = reply_of({{"4711", "Gruber", "Lena", "w", "2012", "SC Bergdorf", "SVQ"},
                                           {"4712", "Huber", "Jonas", geschlecht, jahrgang, "SC Bergdorf", "SVQ"}});
        QCOMPARE(refusal_of(reply, FakeStartwerk::bewerb), message);
        QCOMPARE(value("SELECT count(*) FROM wettkaempfer"), QVariant(0));
    }

    void nothingToImport()
    {
        const QString empty = "Die Webservice-Antwort konnte nicht verarbeitet werden, oder im Meldesystem liegen "
                              "keine Meldungen für diese Veranstaltung vor.";
        QCOMPARE(refusal_of(reply_of({}), FakeStartwerk::bewerb), empty);
        SwtnStruct refused = reply_of({{"4711", "Gruber", "Lena", "w", "2012", "SC Bergdorf", "SVQ"}});
        // The list is filled this time, so the error message alone must cause the refusal.
        refused.Fehlermeldung = "Fehler: nicht eingeloggt";
        QCOMPARE(refusal_of(refused, FakeStartwerk::bewerb), empty);
        // "122" is the tail of the second event's number 1122, so a match on part of the number
        // would wrongly find that event.
        QCOMPARE(refusal_of(reply_of({{"4711", "Gruber", "Lena", "w", "2012", "SC Bergdorf", "SVQ"}}), "122"),
                 QString("In der lokalen Datenbank wurde keine Veranstaltung mit der Startwerk Bewerbsnummer 122 "
                         "gefunden."));
        QCOMPARE(value("SELECT count(*) FROM wettkaempfer"), QVariant(0));
    }

    void passwordGoesToItsEvent()
    {
        QCOMPARE(SwltDatabase::store_passwort(FakeStartwerk::bewerb, "neu"), 1);
        // group_concat skips NULL, so coalesce makes the untouched event visible as "-".
        QCOMPARE(value("SELECT group_concat(coalesce(startwerk_de_passwort, '-'), ',') FROM veranstaltungen"),
                 QVariant("neu,-"));
    }
};

KOVRA_TEST_MAIN(TestSwltDatenbank)
#include "tst_swlt_datenbank.moc"
