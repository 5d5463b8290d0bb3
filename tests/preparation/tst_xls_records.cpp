#include "preparation/xls_records.h"

#include "support/testmain.h"

#include <QFile>
#include <QtEndian>

namespace {

QByteArray fixture(const QString &name)
{
    QFile file(QFINDTESTDATA("fixtures/" + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

XlsRecords::FirstSheet read(const QByteArray &file, qint64 *kept = nullptr)
{
    return XlsRecords::read_sheet(file, QStringLiteral("Teilnehmer"), [kept](qint64 bytes) {
        if (kept)
            *kept += bytes;
    });
}

} // namespace

// The records FreeXL leaves out, read from a file LibreOffice wrote, and from broken copies of it.
class TestXlsRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formulaResultsAndDates()
    {
        qint64 kept = 0;
        const XlsRecords::FirstSheet formulas = read(fixture("formeln.xls"), &kept);
        QCOMPARE(formulas.broken, QString());
        QCOMPARE(formulas.name, "Teilnehmer");
        QVERIFY(!formulas.hidden);
        using Kind = XlsRecords::Formula::Kind;
        const XlsRecords::Formula name = formulas.formulas.value(XlsRecords::cell_key(1, 0));
        QCOMPARE(int(name.kind), int(Kind::Text));
        QCOMPARE(name.text, "Müller");
        const XlsRecords::Formula year = formulas.formulas.value(XlsRecords::cell_key(1, 2));
        QCOMPARE(int(year.kind), int(Kind::Number));
        QCOMPARE(year.number, 2012.0);
        QCOMPARE(formulas.formulas.size(), 7);
        QVERIFY(kept > 0);

        const XlsRecords::FirstSheet dates = read(fixture("jahrgang_datum.xls"));
        QCOMPARE(dates.dates.value(XlsRecords::cell_key(1, 2)).serial, 40909.0);
        QCOMPARE(dates.dates.value(XlsRecords::cell_key(1, 2)).format.toUpper(), "YYYY");
        QVERIFY(dates.dates.contains(XlsRecords::cell_key(2, 2)));
        QVERIFY(!dates.dates.contains(XlsRecords::cell_key(1, 6)));
    }

    // Cut short anywhere, or with sector chains that loop, a file ends the read with an error or
    // with what could be read, in a moment and within the file's own size.
    void brokenFilesEndTheRead()
    {
        const QByteArray file = fixture("formeln.xls");
        QVERIFY(file.size() > 4096);
        for (qsizetype length = 0; length < file.size(); length += 97)
            read(file.left(length));
        // Every entry of the allocation table (the header's first FAT sector) pointing at itself.
        const qsizetype fat = (qFromLittleEndian<quint32>(file.constData() + 0x4C) + 1) * 512;
        for (qsizetype entry = 0; entry < 128; ++entry) {
            QByteArray looping = file;
            qToLittleEndian<quint32>(quint32(entry), looping.data() + fat + 4 * entry);
            qint64 kept = 0;
            read(looping, &kept);
            QVERIFY(kept < file.size() * 16);
        }
        QVERIFY(!read(file.left(file.size() / 2)).broken.isEmpty());
    }
};

KOVRA_TEST_MAIN(TestXlsRecords)
#include "tst_xls_records.moc"
