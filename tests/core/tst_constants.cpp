/*
 * Pins the texts, codes and numbers behind the shared constants, so that a renumbered enum or a
 * changed spelling fails here before it reaches stored data. Lookups with many inputs are driven
 * by tables: a slot ending in _data fills the rows, and Qt Test calls the slot of the same name
 * once per row, where QFETCH reads the columns by name. The slots share no state, so their order
 * does not matter.
 */
#include "core/constants.h"

#include "support/testmain.h"

#include <stdexcept>

using namespace Kovra;

class TestConstants : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runnerStatesAreTheirTexts()
    {
        // List equality covers the order too, so moving a text inside all() fails just as changing
        // one does.
        QCOMPARE(RunnerState::all(),
                 QList<QString>({"OK", "NiZ", "DQ", "AdS", "NaS", "Ready", "Active", "Multiple"}));
        // Comparison is case-sensitive: the constant NIZ holds "NiZ", not its own name in
        // capitals.
        QVERIFY(QStringLiteral("NIZ") != RunnerState::NIZ);
        QVERIFY(QStringLiteral("NiZ") == RunnerState::NIZ);
    }

    void stationCodes()
    {
        QVERIFY(QStringLiteral("128") == QuistorStation::ZIEL);
        QVERIFY(QString("") == QuistorStation::UNBEKANNT);
        QCOMPARE(QuistorStation::zwischenzeit(1), QuistorStation::ZWISCHENZEIT_1);
        // Module 3 has the code "8", so a code cannot be taken from the module number itself.
        QCOMPARE(QuistorStation::zwischenzeit(3), QStringLiteral("8"));
        QCOMPARE(QuistorStation::zwischenzeit(6), QuistorStation::ZWISCHENZEIT_6);
    }

    void zwischenzeitOutOfRange_data()
    {
        QTest::addColumn<int>("nummer");
        // 0 and 7 lie directly outside the range 1 to 6; -1 catches a check that only looks at the
        // upper end.
        QTest::newRow("0") << 0;
        QTest::newRow("7") << 7;
        QTest::newRow("-1") << -1;
    }

    void zwischenzeitOutOfRange()
    {
        QFETCH(int, nummer);
        try {
            QuistorStation::zwischenzeit(nummer);
            QFAIL("no error raised");
        } catch (const std::invalid_argument &e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("Es gibt nur die Zwischenzeit-Module 1 bis 6, nicht %1").arg(nummer));
        }
    }

    void startreihenfolgeStored_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("expected"); // 0: none
        QTest::newRow("number") << QVariant(6) << 6;
        QTest::newRow("number text") << QVariant("3") << 3;
        // The part before the dot is optional: a stored mode may be the number, the number as
        // text, or the name with or without its prefix.
        QTest::newRow("member name") << QVariant("Startreihenfolge.verband") << 6;
        QTest::newRow("bare name") << QVariant("nur_sr_gleiche_zusammen") << 7;
        QTest::newRow("unknown name") << QVariant("Startreihenfolge.zufall") << 0;
        // An unknown number must give no mode instead of being cast to an enum value that has no
        // name.
        QTest::newRow("unknown number") << QVariant(8) << 0;
        QTest::newRow("null") << QVariant() << 0;
    }

    void startreihenfolgeStored()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, expected);
        const auto mode = startreihenfolge_from_stored(stored);
        QCOMPARE(mode.has_value() ? static_cast<int>(*mode) : 0, expected);
        // Round trip: the name of mode 6 must read back as mode 6.
        if (mode)
            QCOMPARE(startreihenfolge_from_stored(startreihenfolge_name(*mode)), mode);
    }

    void storedValues()
    {
        QCOMPARE(static_cast<int>(Startreihenfolge::ak_aufsteigend), 1);
        QCOMPARE(static_cast<int>(Startreihenfolge::nur_sr_gleiche_zusammen), 7);
        QList<int> codes;
        for (Rennkategorie k : rennkategorien())
            codes << static_cast<int>(k);
        // This is the order of the list, not a numeric one: 8 comes first and 1 last.
        QCOMPARE(codes, QList<int>({8, 2, 41, 42, 43, 53, 51, 52, 101, 6, 0, 1}));
        QCOMPARE(static_cast<int>(ResultModes::ModusGesamtzeit::Best), -1);
        QCOMPARE(static_cast<int>(ResultModes::ModusGesamtzeit::Penalty), -2);
        QCOMPARE(static_cast<int>(ResultModes::Reihenfolge::Nur15), 7);
    }

    void fWert_data()
    {
        QTest::addColumn<QVariant>("disziplin");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("DH") << QVariant("DH") << QVariant(1250);
        QTest::newRow("AF") << QVariant("AF") << QVariant(1250);
        QTest::newRow("A") << QVariant("A") << QVariant(1250);
        QTest::newRow("SG") << QVariant("SG") << QVariant(1190);
        QTest::newRow("RS") << QVariant("RS") << QVariant(1010);
        QTest::newRow("SL") << QVariant("SL") << QVariant(730);
        // The lookup does not fold case: "SL" gives 730, "sl" falls back to the default.
        QTest::newRow("sl lower case") << QVariant("sl") << QVariant(-1);
        QTest::newRow("KC") << QVariant("KC") << QVariant(-1);
        QTest::newRow("empty") << QVariant("") << QVariant(-1);
        QTest::newRow("nothing") << QVariant() << QVariant(-1);
    }

    void fWert()
    {
        QFETCH(QVariant, disziplin);
        QFETCH(QVariant, expected);
        QCOMPARE(FWerte::get_f_wert(disziplin, -1), expected);
        // Rows expecting -1 are those without a value; asked again without a default, they must
        // give null.
        if (expected == QVariant(-1))
            QVERIFY(FWerte::get_f_wert(disziplin).isNull());
    }
};

KOVRA_TEST_MAIN(TestConstants)
#include "tst_constants.moc"
