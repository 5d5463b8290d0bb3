/*
 * Tests how list points are copied from the stored points lists to the starters of a race. The
 * race's mode selects a list category, competitor codes are matched with the ids in the lists of
 * that category, and the names of the lists used are stored with the race. The refusals and the
 * confirmation question are checked in the order in which the database is filled, so the steps
 * within a test cannot be rearranged freely.
 */
#include "preparation/listenpunkte.h"

#include "core/exceptions.h"
#include "preparation_fixture.h"
#include "support/testmain.h"

class TestListenpunkte : public QObject
{
    Q_OBJECT

private slots:
    void categories_data();
    void categories();
    void points_by_code_with_the_file_names_joined();
    void refusals_and_the_question();
};

void TestListenpunkte::categories_data()
{
    QTest::addColumn<int>("modus");
    QTest::addColumn<QString>("kategorie");
    // Several modes share a category, as 41 and 43 do here. An empty result, as for mode 8, means
    // that the race has no points list.
    QTest::newRow("DSV") << 2 << "DSV Aktive";
    QTest::newRow("pupils 1") << 41 << "DSV Schüler";
    QTest::newRow("pupils 3") << 43 << "DSV Schüler";
    QTest::newRow("kids") << 53 << "DSV Kinder";
    QTest::newRow("Pistenbuch") << 101 << "Pistenbuch";
    QTest::newRow("club race") << 8 << "";
}

void TestListenpunkte::categories()
{
    QFETCH(int, modus);
    QFETCH(QString, kategorie);
    QCOMPARE(Listenpunkte::listenkategorie(modus), kategorie);
}

void TestListenpunkte::points_by_code_with_the_file_names_joined()
{
    PreparationFixture f;
    const int event_id = f.event();
    const int race_id = f.race(event_id, 1, 2);
    // The newer list of the category is inserted first, so the expected file name order below does
    // not simply follow the ids.
    f.exec("INSERT INTO dsv_punktelisten (id, kategorie, dateiname, kalenderwoche) VALUES"
           " (1, 'DSV Aktive', 'DSVA2503.txt', '2025KW03'), (2, 'DSV Aktive', 'DSVA2502.txt', '2025KW02'),"
           " (3, 'DSV Schüler', 'DSVSA2503.txt', '2025KW03')");
    // Id 123 is in both lists of the category with 12.5 and 99, so the newer list has to win. Id
    // 456 is only in the older one, and 789 only in another category.
    f.exec("INSERT INTO dsv_punkte (list_id, dsv_id, name, vorname, jahrgang, verein, verband, punkte, geschlecht) VALUES"
           " (1, 123, 'A', 'a', 2000, 'SC', 'BSV', 12.5, 'w'), (2, 123, 'A', 'a', 2000, 'SC', 'BSV', 99, 'w'),"
           " (2, 456, 'B', 'b', 2000, 'SC', 'BSV', 30.25, 'w'), (3, 789, 'C', 'c', 2000, 'SC', 'BSV', 1, 'w')");
    // Starts each starter with 77 points, so one left alone can be told from one set to 0 or
    // emptied.
    auto starter = [&](const QString &name, const QVariant &code) {
        return f.starter(race_id, f.competitor(event_id, name, "w", 2000, "SC", QVariant(), code), QVariant(), QVariant(), 77);
    };
    // The list holds the number 123, so the leading zeros of the code must not prevent the match.
    const int newest = starter("A", "00123");
    const int older = starter("B", "456");
    const int other_category = starter("C", "789");
    const int unknown = starter("D", "X1");

    QCOMPARE(*Listenpunkte::aktualisieren(race_id, agree), (QStringList{"DSVA2502.txt", "DSVA2503.txt"}));
    auto points = [&](int id) { return f.value("SELECT punkte FROM starter WHERE id = :s", {{":s", id}}).toDouble(); };
    QCOMPARE(points(newest), 12.5);
    QCOMPARE(points(older), 30.25);
    QCOMPARE(points(other_category), 77.0);
    QCOMPARE(points(unknown), 77.0);
    QCOMPARE(f.value("SELECT punkteliste FROM wettkaempfe").toString(), QStringLiteral("DSVA2502.txt,DSVA2503.txt"));

    // Without codes nothing matches. The refused run still clears the list names stored by the
    // successful one, as the last check shows.
    f.exec("UPDATE wettkaempfer SET code = NULL");
    QCOMPARE(message_of([&] { Listenpunkte::aktualisieren(race_id, agree); }),
             QStringLiteral("Es wurden keine übereinstimmenden Rennläufer-Codes/IDs in der Liste gefunden"));
    QVERIFY(f.value("SELECT punkteliste FROM wettkaempfe").isNull());
}

void TestListenpunkte::refusals_and_the_question()
{
    PreparationFixture f;
    const int event_id = f.event();
    const int club_race = f.race(event_id, 1, 8, "Club");
    const int pupils = f.race(event_id, 1, 42, "Schüler");
    // Race id 0 stands for no race being selected.
    QCOMPARE(message_of([] { Listenpunkte::aktualisieren(0, agree); }),
             QStringLiteral("Bitte zuerst eine Veranstaltung mit Rennen auswählen."));
    QVERIFY(message_of([&] { Listenpunkte::aktualisieren(club_race, agree); })
                .endsWith("\nAktuell werden unterstützt: DSV Punkterennen, DSV Schülerpunkterennen, DSV U12, Pistenbuch"));
    // Must run before the lists are inserted below: the category is supported, but the database
    // has no list for it yet.
    QCOMPARE(message_of([&] { Listenpunkte::aktualisieren(pupils, agree); }),
             QStringLiteral("Velmor hat keine Liste der Kategorie DSV Schüler. Bitte gehe auf die Seite "
                            "Wettkampfvorbereitungen -> Punktelisten und rufe die aktuellen Liste ab oder importiere "
                            "eine Listendatei."));

    f.exec("INSERT INTO dsv_punktelisten (id, kategorie, dateiname, kalenderwoche) VALUES"
           " (1, 'DSV Schüler', 'DSVSA2503.txt', '2025KW03'), (2, 'DSV Schüler', 'DSVSA2510.txt', '2025KW10')");
    // Only the older list has points, yet the question must name the newest week, 2025KW10.
    f.exec("INSERT INTO dsv_punkte (list_id, dsv_id, name, vorname, jahrgang, verein, verband, punkte, geschlecht)"
           " VALUES (1, 5, 'A', 'a', 2010, 'SC', 'BSV', 12.5, 'w')");
    // The code matches id 5, so the points stay empty because the question was declined, not for
    // want of a match.
    f.starter(pupils, f.competitor(event_id, "A", "w", 2010, "SC", QVariant(), "5"));
    QString question;
    QVERIFY(!Listenpunkte::aktualisieren(pupils, [&](const QString &title, const QString &text) {
        question = title + '|' + text;
        return false;
    }));
    QCOMPARE(question, QStringLiteral("Punkte aus Liste aktualisieren?|Velmor verfügt über die Punkteliste \"DSV "
                                      "Schüler\" aus der Kalenderwoche 2025KW10.\nSollen die Listenpunkte der "
                                      "Wettkämpfer aus dieser Liste aktualisiert werden?\nHinweis: die aktuellen "
                                      "Punktelisten können auf der Seite\nWettkampfvorbereitungen -> Punktelisten "
                                      "abgerufen bzw. importiert werden."));
    QVERIFY(f.value("SELECT punkte FROM starter").isNull());
}

KOVRA_TEST_MAIN(TestListenpunkte)
#include "tst_listenpunkte.moc"
