/*
 * Checks the exact bytes OrderedJson::write() makes of a QVariant tree, so spacing, escapes and
 * key order all count. Plain values, lists and maps come from a table with a switch for ASCII-only
 * output. Records that must keep their key order are wrapped with OrderedJson::value() and nested
 * by hand. Values without a JSON form have to throw KovraLogicException.
 */
#include "core/exceptions.h"
#include "core/ordered_json.h"
#include "support/testmain.h"

class TestOrderedJson : public QObject
{
    Q_OBJECT

private slots:
    void writes_values_data();
    void writes_values();
    void keeps_key_order_of_nested_records();
    void refuses_values_json_cannot_hold();
};

void TestOrderedJson::writes_values_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("ascii");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("whole number") << QVariant(42) << false << QByteArray("42");
    // A double without a fraction is written like an integer, as 3 and not 3.0.
    QTest::newRow("whole double") << QVariant(3.0) << false << QByteArray("3");
    QTest::newRow("fraction") << QVariant(12.5) << false << QByteArray("12.5");
    QTest::newRow("bool") << QVariant(true) << false << QByteArray("true");
    QTest::newRow("invalid is null") << QVariant() << false << QByteArray("null");
    // Only an invalid variant becomes null; a null QString is still text and gives an empty pair
    // of quotes.
    QTest::newRow("null text stays text") << QVariant(QString()) << false << QByteArray("\"\"");
    // Line feed and tab have short escapes; other control characters such as 0x01 take the
    // four-digit form.
    QTest::newRow("escapes") << QVariant(QStringLiteral("a\"b\\c\nd\te\x01")) << false
                             << QByteArray("\"a\\\"b\\\\c\\nd\\te\\u0001\"");
    QTest::newRow("umlaut in UTF-8") << QVariant(QStringLiteral("Müller")) << false << QByteArray("\"M\xc3\xbcller\"");
    QTest::newRow("umlaut as escape") << QVariant(QStringLiteral("Müller")) << true << QByteArray("\"M\\u00fcller\"");
    QTest::newRow("em dash as escape") << QVariant(QStringLiteral("A — B")) << true << QByteArray("\"A \\u2014 B\"");
    // One character above U+FFFF needs two escapes: U+1F3C2 splits into the surrogates d83c and
    // dfc2.
    QTest::newRow("beyond U+FFFF as surrogates")
        << QVariant(QString::fromUtf8("\xf0\x9f\x8f\x82")) << true << QByteArray("\"\\ud83c\\udfc2\"");
    QTest::newRow("beyond U+FFFF in UTF-8")
        << QVariant(QString::fromUtf8("\xf0\x9f\x8f\x82")) << false << QByteArray("\"\xf0\x9f\x8f\x82\"");
    QTest::newRow("list") << QVariant(QVariantList{1, QStringLiteral("x"), QVariant()}) << false
                          << QByteArray("[1,\"x\",null]");
    // QVariantMap sorts its keys itself, so "b", inserted first, comes out second.
    QTest::newRow("map sorted") << QVariant(QVariantMap{{QStringLiteral("b"), 1}, {QStringLiteral("a"), 2}}) << false
                                << QByteArray("{\"a\":2,\"b\":1}");
}

void TestOrderedJson::writes_values()
{
    QFETCH(QVariant, value);
    QFETCH(bool, ascii);
    QFETCH(QByteArray, expected);
    QCOMPARE(OrderedJson::write(value, {ascii}), expected);
}

void TestOrderedJson::keeps_key_order_of_nested_records()
{
    // Neither "laenge" before "homo" nor "2" before "1" is in sorted order, so a sorting container
    // on either level would fail the comparison.
    OrderedRecord run{{QStringLiteral("laenge"), QStringLiteral("420")}, {QStringLiteral("homo"), QString()}};
    OrderedRecord outer{{QStringLiteral("2"), OrderedJson::value(OrderedRecord{})},
                        {QStringLiteral("1"), OrderedJson::value(run)}};
    QCOMPARE(OrderedJson::write(OrderedJson::value(outer)),
             QByteArray("{\"2\":{},\"1\":{\"laenge\":\"420\",\"homo\":\"\"}}"));
}

void TestOrderedJson::refuses_values_json_cannot_hold()
{
    // A QSize has no JSON counterpart and NaN is no JSON number; both are refused instead of being
    // written as null.
    QVERIFY_THROWS_EXCEPTION(KovraLogicException, OrderedJson::write(QVariant(QSize(1, 2))));
    QVERIFY_THROWS_EXCEPTION(KovraLogicException, OrderedJson::write(QVariant(qQNaN())));
}

KOVRA_TEST_MAIN(TestOrderedJson)
#include "tst_ordered_json.moc"
