/*
 * Covers conversion of loosely typed values, JSON lookup, range parsing, whitespace clean-up, the
 * exception classes and the font check. The conversion and the JSON lookup never throw in these
 * cases: they answer with a default, a null text or an invalid value and may log a warning. The
 * range parser is strict and throws KovraRuntimeException naming the part it refused. Helpers with
 * many inputs are tested from tables.
 */
#include "core/exceptions.h"
#include "core/helper.h"

#include "support/testmain.h"

#include <QFont>
#include <QFontDatabase>

class TestHelper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void toInt_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("def");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<bool>("warns");
        QTest::newRow("whole number") << QVariant(5) << QVariant() << QVariant(5) << false;
        QTest::newRow("truth value") << QVariant(true) << QVariant() << QVariant(1) << false;
        QTest::newRow("text") << QVariant("42") << QVariant() << QVariant(42) << false;
        QTest::newRow("text with blanks") << QVariant(" 7 ") << QVariant() << QVariant(7) << false;
        QTest::newRow("signed text") << QVariant("-12") << QVariant() << QVariant(-12) << false;
        // Unreadable text does not get the default: although 0 is offered, the result is an
        // invalid value plus a warning. The default is for absent input only.
        QTest::newRow("decimal text") << QVariant("4.5") << QVariant(0) << QVariant() << true;
        QTest::newRow("letters") << QVariant("abc") << QVariant(0) << QVariant() << true;
        QTest::newRow("empty text") << QVariant("") << QVariant(0) << QVariant(0) << false;
        // A null text or an invalid value counts as absent and returns the default, here 3 and 9.
        QTest::newRow("null text") << QVariant(QString()) << QVariant(3) << QVariant(3) << false;
        QTest::newRow("nothing") << QVariant() << QVariant(9) << QVariant(9) << false;
        // Fractions are cut towards zero, 3.9 to 3 and -3.9 to -3, whereas QVariant's own
        // conversion to int would round to 4 and -4.
        QTest::newRow("float") << QVariant(3.9) << QVariant() << QVariant(3) << false;
        QTest::newRow("negative float") << QVariant(-3.9) << QVariant() << QVariant(-3) << false;
        QTest::newRow("list") << QVariant(QVariantList{1}) << QVariant(0) << QVariant() << true;
    }

    void toInt()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, def);
        QFETCH(QVariant, expected);
        QFETCH(bool, warns);
        // Has to be registered before the call; an expected message that does not come fails the
        // row.
        if (warns)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^integer conversion for a "));
        const QVariant result = to_whole_number(value, def);
        // Validity is compared first, because an invalid value also converts to 0 and would pass
        // for a real 0.
        QCOMPARE(result.isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(result.toLongLong(), expected.toLongLong());
    }

    void jsonField()
    {
        // The three keys hold three shapes: an object, a plain text and a JSON null.
        const QString stored = R"({"1": {"wetter": "sonnig", "schnee": 3}, "2": "x", "3": null})";
        QCOMPARE(get_json_field(stored, "1", "wetter"), QVariant("sonnig"));
        QCOMPARE(get_json_field(stored, "1", "schnee").toInt(), 3);
        // A missing inner key and a missing outer key are answered alike, with a null text.
        QCOMPARE(get_json_field(stored, "1", "wind"), QVariant(QString()));
        QCOMPARE(get_json_field(stored, "4"), QVariant(QString()));
        QCOMPARE(get_json_field(stored, "1").toMap().value("wetter"), QVariant("sonnig"));
        // "2" holds a text, so asking for a field inside it counts as a missing key, not as an
        // error.
        QCOMPARE(get_json_field(stored, "2", "wetter"), QVariant(QString()));
        QVERIFY(get_json_field(stored, "3").isNull());
        QCOMPARE(get_json_field(QString(), "1"), QVariant(QString()));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Invalid JSON: "));
        QCOMPARE(get_json_field("{kein json", "1"), QVariant(QString()));
    }

    void parseRanges()
    {
        QSet<int> expected{3, 25};
        // Both ends belong to a range: 10-20 gives eleven numbers, thirteen with 3 and 25.
        for (int n = 10; n <= 20; ++n)
            expected.insert(n);
        QCOMPARE(parse_ranges("3,10-20,25"), expected);
        // Blanks around numbers, commas and hyphens are ignored, and 4, given twice and again
        // inside 2-5, is in the set once.
        QCOMPARE(parse_ranges(" 4 , 2 - 5 ,4"), QSet<int>({2, 3, 4, 5}));
        QCOMPARE(parse_ranges("7-7"), QSet<int>({7}));
        // The largest span allowed; one more, 1-10001, is refused in the error table.
        QCOMPARE(parse_ranges("1-10000").size(), 10000);
    }

    void parseRangesErrors_data()
    {
        QTest::addColumn<QString>("input");
        // The piece the message must quote: for "1,20-10" that is "20-10", not the whole input.
        QTest::addColumn<QString>("part");
        // A word that tells the three explanations apart: descending order, wrong format, or too
        // large a span.
        QTest::addColumn<QString>("kind");
        QTest::newRow("descending") << "1,20-10" << "20-10" << "aufsteigend";
        QTest::newRow("two commas") << "1,,2" << "" << "Kommas";
        QTest::newRow("empty text") << "" << "" << "Kommas";
        QTest::newRow("second hyphen") << "1-2-3" << "1-2-3" << "Kommas";
        // A hyphen only joins two numbers, so negative numbers cannot be written and "-5" is a
        // format error.
        QTest::newRow("minus sign") << "-5" << "-5" << "Kommas";
        QTest::newRow("letter") << "a" << "a" << "Kommas";
        QTest::newRow("decimal point") << "1.5" << "1.5" << "Kommas";
        QTest::newRow("span over cap") << "1-10001" << "1-10001" << "höchstens";
    }

    void parseRangesErrors()
    {
        QFETCH(QString, input);
        QFETCH(QString, part);
        QFETCH(QString, kind);
        try {
            parse_ranges(input);
            QFAIL("no error raised");
        } catch (const KovraRuntimeException &e) {
            QVERIFY2(e.message.startsWith("Ungültige Angabe: " + part + ". "), qPrintable(e.message));
            QVERIFY2(e.message.contains(kind), qPrintable(e.message));
        }
    }

    void cleanWhitespace_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // Blanks at the edges of a line go, runs inside it shrink to one, and the final line break
        // is dropped.
        QTest::newRow("tab, blanks, crlf") << "\tCREATE   TABLE  \r\n" << "CREATE TABLE";
        QTest::newRow("empty lines stay") << "a\n\n  b\n" << "a\n\nb";
        // A lone carriage return and the line separator U+2028 each become a plain line feed.
        QTest::newRow("cr and unicode separators") << "a\rb\u2028c" << "a\nb\nc";
        QTest::newRow("empty") << "" << "";
    }

    void cleanWhitespace()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(clean_whitespace(input), expected);
    }

    void exceptionsKeepTheirTextAndFamily()
    {
        // Callers catch the base to treat a lost connection like any other failed call.
        try {
            throw KovraConnectionError("Zeitüberschreitung");
        } catch (const KovraApplicationError &e) {
            QCOMPARE(e.message, QStringLiteral("Zeitüberschreitung"));
            QCOMPARE(QString::fromUtf8(e.what()), e.message);
        }
        // Copying into a list of KovraError slices off the derived part, so message and what()
        // have to work from the base alone.
        for (const KovraError &e : std::initializer_list<KovraError>{
                 KovraLogicException("ohne ids"), KovraRuntimeException("Eingabe prüfen"),
                 KovraDuplicateRunnerException("schon am Start")})
            QCOMPARE(QString::fromUtf8(e.what()), e.message);

        const KovraDbSchemaException e("Die Datenbank ist leer", KovraDbSchemaException::schema_empty);
        // The code also goes into the text: 1 produces the prefix "Schema Error 1: ".
        QCOMPARE(e.code, 1);
        QCOMPARE(e.message, QStringLiteral("Schema Error 1: Die Datenbank ist leer"));
        QCOMPARE(QString::fromUtf8(e.what()), e.message);
        const KovraDuplicateKeyException dup("UNIQUE constraint failed");
        const KovraDatabaseException &base = dup;
        QCOMPARE(base.message, QStringLiteral("UNIQUE constraint failed"));
    }

    void fontCheck()
    {
        QVERIFY(!is_font_installed("Keine Schrift dieses Namens"));
        const QStringList families = QFontDatabase::families();
        if (!families.isEmpty()) {
            QVERIFY(is_font_installed(families.first()));
            // Names are matched with their case, which can only be tested on a family whose name
            // has a capital letter.
            if (families.first() != families.first().toLower())
                QVERIFY(!is_font_installed(families.first().toLower()));
            // A name without a font of its own counts as installed if one of its substitutes is,
            // here the second.
            QFont::insertSubstitutions("Eigener Schriftname", {"Keine Schrift dieses Namens", families.first()});
            QVERIFY(is_font_installed("Eigener Schriftname"));
            // Substitutions are global to the process and inserting adds to the existing list;
            // without this removal the installed family would still be found below.
            QFont::removeSubstitutions("Eigener Schriftname");
            QFont::insertSubstitution("Eigener Schriftname", "Keine Schrift dieses Namens");
            QVERIFY(!is_font_installed("Eigener Schriftname"));
            QFont::removeSubstitutions("Eigener Schriftname");
        }
    }
};

KOVRA_TEST_MAIN(TestHelper)
#include "tst_helper.moc"
