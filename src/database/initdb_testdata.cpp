// The test event for the timing system with its three races.

#include "database/initdb.h"

#include "core/constants.h"
#include "core/exceptions.h"
#include "core/helper.h"

// Adds the event and its races in one transaction, so a failure leaves no event without races
// behind. Handlers are tried from top to bottom, so the one for duplicates stands before the
// general one: it replaces the database's message, while the other appends it after a blank line.
void InitKovraDatabase::create_test_data()
{
    qInfo() << "create_test_data";
    connect();
    // The box shows these texts; the database's reason, in German, follows as the detail.
    try {
        run_in_transaction([this] { insert_test_data(); });
    } catch (const KovraDuplicateKeyException &) {
        throw KovraDuplicateKeyException(
            tr("Die Testdaten sind bereits angelegt: Die Testveranstaltung steht schon in der Datenbank."));
    } catch (const KovraDatabaseException &error) {
        throw KovraDatabaseException(tr("Die Testdaten konnten nicht angelegt werden.") + QStringLiteral("\n\n")
                                     + error.message);
    }
}

// Inserts the event first, because its new id, handed back by RETURNING, is what the races refer
// to. The texts pass through QString::fromUtf8() for their umlauts and degree signs, and the
// doubled apostrophe in 'Kids'' Cross' is SQL's way to write a single one.
void InitKovraDatabase::insert_test_data()
{
    // The portal password stays empty: no real password belongs in the program.
    const QList<QVariantList> event = run(QString::fromUtf8(R"sql(
INSERT INTO veranstaltungen (bezeichnung, bezeichnung_kurz, ort, datum_von, datum_bis, veranstalter, ausrichter,
    disziplinen_meldesystem, id_meldesystem, startwerk_de_bewerbsnr)
VALUES ('Testveranstaltung für Zeitnahmesystem 2024', 'Zeitnahme-Test', 'Testort', '2025-01-04', '2025-01-05',
    'Skiverband Musterland', 'Skiclub Musterdorf', 'Slalom,Kids'' Cross', 54, :bewerbsnr)
RETURNING id
)sql"), {{QStringLiteral(":bewerbsnr"), QString::fromLatin1(Kovra::SWLT_TEST_BEWERBSNR)}});
    // In each race `laeufe` has to agree with the start times and the numbered JSON keys. With 2
    // runs there are two times, 10:00:00 and 12:00:00, and the keys "1" and "2"; the third race
    // has 1 run, one time and only the key "1". That race also leaves many columns NULL, so the
    // test data covers missing details too. `:id` stands in all three rows but is one parameter,
    // and the colons in the quoted times and JSON texts start no parameter.
    run(QString::fromUtf8(R"sql(
INSERT INTO wettkaempfe (veranstaltungs_id, disziplin, name, code, laeufe, datum, startzeit, startzeit2, startzeit3,
    modus, modus_auslosung, startwerk_de_vnr, f_wert, min_zuschlag, max_punkte, schiedsrichter, rennleiter, trainer,
    strecke, streckendaten, meteo, kurssetzer, tore)
VALUES
(:id, 'RS', 'Riesenslalom', '1001DRHR', 2, '2025-01-04', '10:00:00', '12:00:00', NULL, 2, 4, 1, 1010, 60, 250,
    'M. Mustermann (SC Musterdorf)', 'E. Beispiel (SC Musterdorf)', 'M. Mustermann (SC Musterdorf)',
    '{"1": "Musterhang", "2": "Musterhang"}',
    '{"1": {"laenge": 1200, "homo": "1234/56/78", "hoehe_start": 1756, "hoehe_ziel": 1234}, "2": {"laenge": 1200, "homo": "1234/56/78", "hoehe_start": 1756, "hoehe_ziel": 1234}}',
    '{"1": {"wetter": "sonnig", "schnee": "eisig", "temp": "-5°C/-2°C"}, "2": {"wetter": "Nebel", "schnee": "eisig", "temp": "-3°C/-1°C"}}',
    '{"1": "M. Mustermann (SC Musterdorf)", "2": "M. Mustermann (SC Musterdorf)"}',
    '{"1": {"tore": 36, "richtungsaenderungen": 32}, "2": {"tore": 34, "richtungsaenderungen": 33}}'),
(:id, 'SL', 'Schüler-Slalom', '1001MSBS', 2, '2025-01-05', '10:00:00', '12:00:00', NULL, 43, 5, NULL, 730, 25, 250,
    'M. Mustermann (SC Musterdorf)', 'E. Beispiel (SC Musterdorf)', 'M. Mustermann (SC Musterdorf)',
    '{"1": "Musterhang", "2": "Musterhang"}',
    '{"1": {"laenge": 400, "hoehe_start": 1432, "hoehe_ziel": 1234}, "2": {"laenge": 400, "hoehe_start": 1432, "hoehe_ziel": 1234}}',
    '{"1": {"wetter": "sonnig", "schnee": "eisig", "temp": "-5°C/-2°C"}, "2": {"wetter": "Nebel", "schnee": "eisig", "temp": "-3°C/-1°C"}}',
    '{"1": "M. Mustermann (SC Musterdorf)", "2": "M. Mustermann (SC Musterdorf)"}',
    '{"1": {"tore": 36, "richtungsaenderungen": 32}, "2": {"tore": 34, "richtungsaenderungen": 33}}'),
(:id, 'RS', 'Jedermannrennen', NULL, 1, '2025-01-05', '14:00:00', NULL, NULL, 8, 1, 2, NULL, NULL, NULL,
    NULL, 'E. Beispiel (SC Musterdorf)', NULL,
    '{"1": "Übungshang"}',
    NULL,
    '{"1": {"wetter": "sonnig", "schnee": "Neuschnee", "temp": "-5°C/-2°C"}}',
    NULL,
    NULL)
)sql"), {{QStringLiteral("id"), event.first().first()}});
}
