/*
 * Pins down theme values, the choice of the next theme and the recolouring of links with literal
 * expectations. Themes come from KovraThemes::get by id: 1 is dark normal, 2 dark extreme, 3 light
 * normal and 4 light extreme. The slots only read these shared objects and switch no theme, so
 * they do not depend on each other's order.
 */
#include "core/constants.h"
#include "ui/palettes.h"

#include "support/testmain.h"

class TestPalettes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyThemeHasEveryStatePair()
    {
        // Runs through the complete id range; 0 and 5, checked after the loop, are the nearest
        // values outside it.
        for (int id = 1; id <= 4; ++id) {
            const KovraThemeAbstract *theme = KovraThemes::get(id);
            QVERIFY(theme);
            QCOMPARE(theme->id, id);
            for (const QString &state : Kovra::RunnerState::all()) {
                QVERIFY2(theme->color_pair(state), qPrintable(state));
                // Each state needs a second pair under its name plus "_HL", except the active one.
                // For that name color_pair must return null, as the check after this loop shows,
                // so callers have to expect a null result.
                if (state != Kovra::RunnerState::ACTIVE)
                    QVERIFY2(theme->color_pair(state + "_HL"), qPrintable(state));
            }
            QVERIFY(!theme->color_pair("Active_HL"));
            QCOMPARE(theme->color_pair("Multiple")->background(), QColor(255, 0, 255));
            QCOMPARE(theme->color_pair("Multiple")->text(), QColor(0, 0, 0));
            QCOMPARE(theme->STATUS_WARN, QStringLiteral("background-color: rgb(200, 0, 0); color: white;"));
        }
        QVERIFY(!KovraThemes::contains(0));
        QVERIFY(!KovraThemes::contains(5));
        // Compares addresses, not contents: the current theme has to be the very object that get()
        // returns, and light normal is the one in force before any switch.
        QCOMPARE(&CurrentTheme::theme(), KovraThemes::get(KovraTheme::LIGHT_NORMAL));
    }

    void sampleValues()
    {
        const KovraThemeAbstract *dark = KovraThemes::get(KovraTheme::DARK_NORMAL);
        QCOMPARE(dark->RED, QColor(171, 10, 10));
        QCOMPARE(dark->NiZ.background(), QColor(78, 0, 92));
        QCOMPARE(dark->palette.color(QPalette::Active, QPalette::Window), QColor(53, 53, 53));
        QCOMPARE(dark->palette.color(QPalette::Disabled, QPalette::Text), QColor(127, 127, 127));
        // The disabled window colour equals the active one, while disabled text has its own grey;
        // a disabled widget differs by its text and not by its background.
        QCOMPARE(dark->palette.color(QPalette::Disabled, QPalette::Window), QColor(53, 53, 53));
        const KovraThemeAbstract *extreme = KovraThemes::get(KovraTheme::LIGHT_EXTREME);
        QCOMPARE(extreme->Ready.background(), QColor(235, 235, 0));
        QCOMPARE(extreme->Ready_Style, QStringLiteral("background-color: rgb(240, 220, 30); color: rgb(0, 0, 0);"));
        QCOMPARE(extreme->palette.color(QPalette::LinkVisited), QColor(255, 0, 255));
        QCOMPARE(extreme->palette.color(QPalette::Disabled, QPalette::Light), QColor(255, 255, 255));
        QCOMPARE(KovraThemes::get(KovraTheme::DARK_EXTREME)->STATUS_DEFAULT,
                 QStringLiteral("background-color: rgb(30,30,30); color: white;"));
    }

    void nextTheme_data()
    {
        QTest::addColumn<int>("requested"); // -1: none
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("systemDark");
        QTest::addColumn<int>("expected");
        // Without a request the themes form a ring, 1 to 3 to 4 to 2 and back to 1, and systemDark
        // plays no part in these rows.
        QTest::newRow("cycle from dark normal") << -1 << 1 << false << 3;
        QTest::newRow("cycle from light normal") << -1 << 3 << false << 4;
        QTest::newRow("cycle from light extreme") << -1 << 4 << false << 2;
        QTest::newRow("cycle from dark extreme") << -1 << 2 << false << 1;
        // Request 0 follows the system and ignores the current theme: a dark system gives 1 and a
        // light one gives 3.
        QTest::newRow("system dark") << 0 << 3 << true << 1;
        QTest::newRow("system light") << 0 << 1 << false << 3;
        QTest::newRow("same again") << 4 << 4 << false << 4;
        QTest::newRow("explicit dark extreme") << 2 << 3 << false << 2;
    }

    void nextTheme()
    {
        QFETCH(int, requested);
        QFETCH(int, current);
        QFETCH(bool, systemDark);
        QFETCH(int, expected);
        // Only negative values become "no request". 0 must stay a real value, because it means
        // following the system and not moving on in the ring.
        const std::optional<int> wanted = requested < 0 ? std::nullopt : std::optional<int>(requested);
        QCOMPARE(next_theme_id(wanted, *KovraThemes::get(current), systemDark), expected);
    }

    void paletteLightness()
    {
        QVERIFY(palette_is_dark(KovraThemes::get(KovraTheme::DARK_NORMAL)->palette));
        QVERIFY(!palette_is_dark(KovraThemes::get(KovraTheme::LIGHT_NORMAL)->palette));
    }

    void linkColours_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<QString>("expected");
        QTest::newRow("light normal") << 3 << "color: rgb(0, 0, 100)";
        QTest::newRow("light extreme") << 4 << "color: rgb(0, 0, 255)";
        QTest::newRow("dark normal") << 1 << "color: rgb(156, 195, 255)";
        QTest::newRow("dark extreme") << 2 << "color: rgb(156, 195, 255)";
    }

    void linkColours()
    {
        QFETCH(int, theme);
        QFETCH(QString, expected);
        // Of the three spans, the first carries the form's link colour and the last an rgb()
        // without numbers; both are to be rewritten, which gives the count of 2 below. The middle
        // one has a colour of its own and must come through unchanged.
        const QString text = R"(<a href="/x"><span style=" text-decoration: underline; color: rgb(0, 0, 128);">a</span></a>)"
                             R"( <span style="color: rgb(1,2,3);">b</span> <span style="color: rgb(, , );">c</span>)";
        const QString result = rewrite_link_colours(text, KovraThemes::get(theme)->palette.color(QPalette::Link));
        QCOMPARE(result.count(expected), 2);
        QVERIFY(result.contains("color: rgb(1,2,3)"));
        QVERIFY(!result.contains("rgb(0, 0, 128)"));
    }
};

KOVRA_TEST_MAIN(TestPalettes)
#include "tst_palettes.moc"
