/*
 * Checks how Quistor time stamps are written to CSV, read back from CSV or enciphered .qsr
 * content, and turned into event records. Most cases build their input in memory, call one
 * QuistorTimestamps function and compare the result or the exact German error text, which error_of
 * takes from the thrown exception. The .qsr cases mostly encipher JSON with QsrCipher and the
 * shared test key, while one uses fixed bytes made outside the program. Refusals are table-driven:
 * a _data slot lists inputs with expected messages, and the slot of the same name checks one row
 * per run. The remaining cases cover file types, exported answers, backup names and the configured
 * key, with files kept in temporary directories.
 */
#include "core/app_context.h"
#include "core/config.h"
#include "core/exceptions.h"
#include "support/qsrcipher.h"
#include "support/testmain.h"
#include "core/file_writer.h"
#include "timing/quistor_timestamps.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Sixteen ASCII characters are also sixteen UTF-8 bytes, the key length of AES-128. The key rows
// further down shorten or alter this value, so changing its length would shift what they test.
const QString test_key = QStringLiteral("0123456789abcdef");
const QString invalid_length = QStringLiteral("Die .qsr-Datei hat eine ungültige Länge und kann nicht entschlüsselt werden.");
// Also serves as a switch: refuses_unusable_qsr expects a logged warning exactly when a row's
// message equals this text.
const QString undecodable = QStringLiteral("Die Daten der .qsr-Datei konnten nicht decodiert werden");
const QString invalid_key = QStringLiteral(
    "Für .qsr-Dateien ist kein gültiger Schlüssel eingestellt (Einstellung qsr_key im Abschnitt Quistor).");

// Stores each value as a QString. Comparisons with event_records therefore fail if that function
// returns numbers, because a QVariant holding "7" does not equal one holding 7.
QVariantMap record(std::initializer_list<std::pair<QString, QString>> values)
{
    QVariantMap map;
    for (const auto &[key, value] : values)
        map.insert(key, value);
    return map;
}

// Runs the action and returns its error message. When nothing is thrown, the placeholder comes
// back and matches no expected message, so a missing refusal fails the comparison. Exceptions of
// other types are not caught here.
QString error_of(const std::function<void()> &action)
{
    try {
        action();
    } catch (const KovraRuntimeException &error) {
        return error.message;
    }
    return QStringLiteral("(no error)");
}

// A JSON text followed by `count` filler bytes, blanks inserted after its opening brace so
// that the whole fills complete cipher blocks.
QByteArray filled(const QByteArray &json, char filler, int count)
{
    // The outer % 16 turns a gap of 16 into 0 when the text already fits. With the 47 bytes of
    // one_event and 9 filler bytes, 56 % 16 is 8, so 8 blanks bring the total to 64; with 1 filler
    // byte the total is 48 and no blank is added.
    const int blanks = int(((16 - (json.size() + count) % 16) % 16));
    // The blanks go behind the opening brace, where JSON allows them, so that only the filler
    // under test follows the closing brace.
    return json.left(1) + QByteArray(blanks, ' ') + json.mid(1) + QByteArray(count, filler);
}

// 47 bytes long, one short of three cipher blocks. Its name "12" is what the accepted rows look
// for after reading.
const QByteArray one_event = QByteArrayLiteral(R"({"events":[{"i":"3","c":"1","m":"5","n":"12"}]})");

} // namespace

// Qt Test runs the private slots as test functions and pairs each slot with the one named after it
// plus _data. Renaming one of a pair without the other leaves QFETCH without its columns. Because
// the Q_OBJECT class lives in a .cpp file, the .moc include at the end has to stay.
class TestQuistorTimestamps : public QObject
{
    Q_OBJECT

private slots:
    void export_is_byte_exact_and_reads_back();
    void reads_the_older_layout();
    void refuses_broken_csv_data();
    void refuses_broken_csv();
    void deciphers_a_device_file();
    void reads_only_white_space_after_the_json_data();
    void reads_only_white_space_after_the_json();
    void refuses_unusable_qsr_data();
    void refuses_unusable_qsr();
    void reads_only_csv_and_qsr_files();
    void export_takes_times_of_older_firmware_data();
    void export_takes_times_of_older_firmware();
    void names_the_backup_files();
    void key_comes_from_the_settings_and_is_empty_by_default();
};

void TestQuistorTimestamps::export_is_byte_exact_and_reads_back()
{
    // The three records differ on purpose: a time with six decimals, a record without "n", and a
    // name holding a comma, a quote and a non-ASCII letter.
    const QVariantList events = {
        record({{"i", "17"}, {"c", "1"}, {"n", "12"}, {"m", "3774768"}, {"t", "10:29:34.768000"}, {"d", "2026-01-27"}}),
        record({{"i", "17"}, {"c", "128"}, {"m", "3820089"}, {"t", "10:30:20.089"}, {"d", "2026-01-27"}}),
        record({{"i", "18"}, {"c", "1"}, {"n", "ö,\"b"}, {"m", "3900000"}, {"t", "10:50:00.000"}, {"d", "2026-01-27"}}),
    };
    const QByteArray csv = QuistorTimestamps::events_csv(events);
    // The absent name becomes an empty field between two commas. The third name is quoted because
    // of its comma and quote, with the inner quote doubled, and ö is written as the UTF-8 bytes c3
    // b6. Lines end in CR LF, the last one included.
    QCOMPARE(csv, QByteArray("Index,Station,Name,Zeitstempel,Uhrzeit,Datum\r\n"
                             "17,1,12,3774768,10:29:34.768000,2026-01-27\r\n"
                             "17,128,,3820089,10:30:20.089,2026-01-27\r\n"
                             "18,1,\"\xc3\xb6,\"\"b\",3900000,10:50:00.000,2026-01-27\r\n"));

    QTemporaryDir dir;
    // The upper-case suffix shows that the file type is recognised regardless of case. The empty
    // key passed below shows that CSV needs none.
    const QString path = dir.filePath(QStringLiteral("export.CSV"));
    KovraFileWriter::write_file(path, csv);
    const DataFrame table = QuistorTimestamps::read_timestamps_from_file(path, QString());
    QCOMPARE(table.columns(), QuistorTimestamps::import_columns);
    QCOMPARE(table.row_count(), 3);
    QCOMPARE(table.value(0, 0).typeId(), QMetaType::Int);
    QCOMPARE(table.value(1, 1), QVariant(128));
    QCOMPARE(table.value(1, 3).toLongLong(), 3820089);
    // An empty CSV field is read as an invalid QVariant, not as an empty string. This lets
    // event_records leave the key out again, as the comparison below requires.
    QVERIFY(!table.value(1, 2).isValid());
    // Closes the round trip: order, absent keys and the written form of the times, such as the
    // trailing zeros of 10:29:34.768000, must all survive.
    QCOMPARE(QuistorTimestamps::event_records(table), events);
}

void TestQuistorTimestamps::reads_the_older_layout()
{
    // This layout has other column names, the date in front, bare line feeds and a blank line
    // between the rows.
    const DataFrame table = QuistorTimestamps::read_csv("Datum,Index,Modul,Name,Interne Zeit,Tageszeit\n"
                                                        "2026-01-27,5,1,VL1,100,08:00:00.0\n"
                                                        "\n"
                                                        "2026-01-27,6,-128,,200,08:01:00.0\n");
    QCOMPARE(table.columns(), QuistorTimestamps::import_columns);
    // Values are matched by column name, not by position: the date stands first in the file but
    // last in the row.
    QCOMPARE(table.row(0), QVariantList({5, 1, QStringLiteral("VL1"), 100, QStringLiteral("08:00:00.0"),
                                         QStringLiteral("2026-01-27")}));
    // Finding index 6 at position 1 proves that the blank line was skipped. The negative station
    // is kept, and the empty name yields no "n".
    QCOMPARE(QuistorTimestamps::event_records(table).at(1),
             QVariant(record({{"i", "6"}, {"c", "-128"}, {"m", "200"}, {"t", "08:01:00.0"}, {"d", "2026-01-27"}})));
}

void TestQuistorTimestamps::refuses_broken_csv_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");

    const QByteArray header = "Index,Station,Name,Zeitstempel,Uhrzeit,Datum\r\n";
    const QByteArray good = "1,1,12,100,08:00:00.0,2026-01-27\r\n";
    QTest::newRow("index no number") << header + good + "x1,128,12,200,08:00:01.0,2026-01-27\r\n"
                                     << "Die CSV-Datei ist fehlerhaft: in Zeile 3 ist \"x1\" in der Spalte \"Index\" "
                                        "keine ganze Zahl.";
    QTest::newRow("station no number, line counts quoted breaks")
        << header + "1,1,\"a\nb\",100,08:00:00.0,2026-01-27\r\n2,Ziel,12,200,08:00:01.0,2026-01-27\r\n"
        << "Die CSV-Datei ist fehlerhaft: in Zeile 4 ist \"Ziel\" in der Spalte \"Station\" keine ganze Zahl.";
    QTest::newRow("index empty") << header + ",1,12,100,08:00:00.0,2026-01-27\r\n"
                                 << "Die CSV-Datei ist fehlerhaft: in Zeile 2 fehlt der Wert der Spalte \"Index\".";
    QTest::newRow("stamp no number") << header + "1,1,12,1.5,08:00:00.0,2026-01-27\r\n"
                                     << "Die CSV-Datei ist fehlerhaft: in Zeile 2 ist \"1.5\" in der Spalte "
                                        "\"Zeitstempel\" keine ganze Zahl.";
    QTest::newRow("stamp empty") << header + good + "2,128,12,,08:00:01.0,2026-01-27\r\n"
                                 << "Die CSV-Datei ist fehlerhaft: in Zeile 3 fehlt der Wert der Spalte \"Zeitstempel\".";
    // The value is a whole number but exceeds 2147483647, so it gets the range message and not the
    // one for text that is no number.
    QTest::newRow("index beyond 32 bits") << header + "99999999999,1,12,100,08:00:00.0,2026-01-27\r\n"
                                          << "Die CSV-Datei ist fehlerhaft: in Zeile 2 liegt \"99999999999\" in der "
                                             "Spalte \"Index\" außerhalb von -2147483648 bis 2147483647.";
    QTest::newRow("name of 6 characters") << header + "1,1,123456,100,08:00:00.0,2026-01-27\r\n"
                                          << "Die CSV-Datei ist fehlerhaft: in Zeile 2 hat der Name \"123456\" in der "
                                             "Spalte \"Name\" mehr als 5 Zeichen.";
    QTest::newRow("time no time") << header + "1,1,12,100,acht Uhr,2026-01-27\r\n"
                                  << "Die CSV-Datei ist fehlerhaft: in Zeile 2 ist \"acht Uhr\" in der Spalte "
                                     "\"Uhrzeit\" keine Uhrzeit.";
    // The form is right but February has no 30th, so checking the pattern alone would not be
    // enough.
    QTest::newRow("date no date") << header + "1,1,12,100,08:00:00.0,2026-02-30\r\n"
                                  << "Die CSV-Datei ist fehlerhaft: in Zeile 2 ist \"2026-02-30\" in der Spalte "
                                     "\"Datum\" kein Datum (JJJJ-MM-TT).";
    QTest::newRow("field missing") << header + good + "2,128,12,200,08:00:01.0\r\n"
                                   << "Die CSV-Datei ist fehlerhaft: in Zeile 3 stehen 5 Werte, die Kopfzeile hat 6 "
                                      "Spalten.";
    QTest::newRow("quote not closed") << header + good + "2,128,\"12,200,08:00:01.0,2026-01-27\r\n"
                                      << "Die CSV-Datei ist fehlerhaft: in Zeile 3 wird ein Anführungszeichen nicht "
                                         "geschlossen.";
    QTest::newRow("column missing") << QByteArray("Index,Station,Name,Uhrzeit,Datum\r\n")
                                    << "Der CSV-Datei fehlt die Spalte \"Zeitstempel\".";
    // With commas as separators, this header is one single column called "Name;Vorname". Index is
    // missing, and it is named ahead of the other missing columns.
    QTest::newRow("other file") << QByteArray("Name;Vorname\r\nMuster;Max\r\n")
                                << "Der CSV-Datei fehlt die Spalte \"Index\".";
    // The byte fc cannot occur in UTF-8, so the content is refused as a whole and no row or column
    // is named.
    QTest::newRow("not UTF-8") << header + "1,1,M\xfc,100,08:00:00.0,2026-01-27\r\n"
                               << "Die CSV-Datei ist nicht in UTF-8 geschrieben.";
    // A lone line break counts as empty and is reported as such, not as a missing column.
    QTest::newRow("empty") << QByteArray("\r\n") << "Die CSV-Datei ist leer.";
}

void TestQuistorTimestamps::refuses_broken_csv()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QCOMPARE(error_of([&] { QuistorTimestamps::read_csv(content); }), message);
}

void TestQuistorTimestamps::deciphers_a_device_file()
{
    // Enciphered independently of the program: openssl enc -aes-128-cbc -nopad, zero IV, the test key.
    const QByteArray device_file = QByteArray::fromHex("b0ae2679aad7be25e6f5d2bcc7f24fe1dff9a75f7f388cdd27746d3694074ea0"
                                                       "1fc9a93e7436842679ee4289ce489d08");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("backup.QSR"));
    KovraFileWriter::write_file(path, device_file);
    const DataFrame table = QuistorTimestamps::read_timestamps_from_file(path, test_key);
    QCOMPARE(table.columns(), QuistorTimestamps::import_columns);
    // Values from a .qsr file stay strings, whereas the CSV reader yields integers. The keys
    // missing from the event become invalid QVariants, so the row still has all six columns.
    QCOMPARE(table.row(0), QVariantList({QStringLiteral("7"), QStringLiteral("128"), QVariant(), QStringLiteral("42"),
                                         QVariant(), QVariant()}));
    QCOMPARE(QuistorTimestamps::event_records(table), QVariantList({record({{"i", "7"}, {"c", "128"}, {"m", "42"}})}));
}

void TestQuistorTimestamps::reads_only_white_space_after_the_json_data()
{
    QTest::addColumn<QByteArray>("plaintext");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("blanks") << QsrCipher::padded(one_event, QsrCipher::Padding::Blanks) << true;
    QTest::newRow("aligned, no filler") << filled(one_event, ' ', 0) << true;
    // A PKCS#7 pad of 9, 10 or 13 bytes consists of tabs, line feeds or carriage returns.
    for (const int pad : {9, 10, 13})
        QTest::addRow("PKCS#7 %d", pad) << filled(one_event, char(pad), pad) << true;
    // Here 14 blanks and 3 zero bytes complete 64 bytes. Zero bytes are not white space in JSON,
    // so the content is refused.
    QTest::newRow("zero bytes") << filled(one_event, '\0', 3) << false;
    // Bytes 1 to 8 are control characters that JSON does not count as white space; only tab, line
    // feed, carriage return and blank qualify. Pads of these lengths are therefore refused,
    // although 9, 10 and 13 pass.
    for (int pad = 1; pad <= 8; ++pad)
        QTest::addRow("PKCS#7 %d", pad) << filled(one_event, char(pad), pad) << false;
}

void TestQuistorTimestamps::reads_only_white_space_after_the_json()
{
    QFETCH(QByteArray, plaintext);
    QFETCH(bool, accepted);
    // CBC without padding works on whole 16-byte blocks. A badly built row stops here, before its
    // result could be mistaken for the reader's behaviour.
    QCOMPARE(plaintext.size() % 16, 0);
    const QByteArray content = QsrCipher::encipher(plaintext, test_key.toUtf8());
    if (accepted) {
        const DataFrame table = QuistorTimestamps::read_qsr(content, test_key);
        QCOMPARE(table.row_count(), 1);
        QCOMPARE(table.value(0, 2), QVariant(QStringLiteral("12")));
    } else {
        // Has to be set before the call that logs. It also acts as a check, since Qt Test fails
        // the test if the announced warning never appears.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Die Daten der .qsr-Datei konnten nicht decodiert"));
        QCOMPARE(error_of([&] { QuistorTimestamps::read_qsr(content, test_key); }), undecodable);
    }
}

void TestQuistorTimestamps::refuses_unusable_qsr_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("message");

    const QByteArray good = QsrCipher::encipher(QsrCipher::padded(one_event, QsrCipher::Padding::Blanks),
                                                test_key.toUtf8());
    // Builds files that decipher properly, so the rows using it reach the checks on the JSON
    // content behind the key and length checks.
    const auto enciphered = [](const QByteArray &json) {
        return QsrCipher::encipher(QsrCipher::padded(json, QsrCipher::Padding::Blanks), test_key.toUtf8());
    };
    QTest::newRow("no key") << good << QString() << invalid_key;
    QTest::newRow("key too short") << good << test_key.left(15) << invalid_key;
    // The length is counted in UTF-8 bytes: 15 ASCII characters plus ä make 16 characters but 17
    // bytes.
    QTest::newRow("key of 16 characters but 17 bytes") << good << test_key.left(15) + QStringLiteral("ä")
                                                       << invalid_key;
    // Zero is a multiple of 16, so the empty file needs a refusal beyond the test for whole
    // blocks.
    QTest::newRow("empty file") << QByteArray() << test_key << invalid_length;
    QTest::newRow("cut file") << good.left(good.size() - 1) << test_key << invalid_length;
    // AES-CBC without padding gives no sign of a wrong key. It only shows in the deciphered bytes
    // not being the expected JSON, hence the same message as for malformed content.
    QTest::newRow("other key") << good << QStringLiteral("fedcba9876543210") << undecodable;
    QTest::newRow("no events") << enciphered(R"({"times":[]})") << test_key << undecodable;
    QTest::newRow("events no list") << enciphered(R"({"events":{"i":"1"}})") << test_key << undecodable;
    QTest::newRow("event no object") << enciphered(R"({"events":["1"]})") << test_key << undecodable;
    // Each event is checked as a CSV row is; the first bad one is named.
    QTest::newRow("index beyond 32 bits")
        << enciphered(R"({"events":[{"i":"1","c":"1","m":"5"},{"i":99999999999,"c":"128","m":"9"}]})") << test_key
        << "Die .qsr-Datei ist fehlerhaft: im Eintrag 2 liegt \"99999999999\" in der Spalte \"Index\" außerhalb von "
           "-2147483648 bis 2147483647.";
    QTest::newRow("no station") << enciphered(R"({"events":[{"i":"1","m":"5"}]})") << test_key
                                << "Die .qsr-Datei ist fehlerhaft: im Eintrag 1 fehlt der Wert der Spalte \"Modul\".";
    // The message quotes only the first 40 characters followed by an ellipsis, so an oversized
    // value in a file cannot produce an equally long error text.
    QTest::newRow("name of 10,000 characters, quoted cut")
        << enciphered(R"({"events":[{"i":"1","c":"1","m":"5","n":")" + QByteArray(10000, 'n') + R"("}]})")
        << test_key
        << "Die .qsr-Datei ist fehlerhaft: im Eintrag 1 hat der Name \"" + QString(40, 'n')
               + "…\" in der Spalte \"Name\" mehr als 5 Zeichen.";
    // Text and numbers are both accepted as values, as the rows above show; an object is neither
    // and gets its own message.
    QTest::newRow("stamp an object") << enciphered(R"({"events":[{"i":"1","c":"1","m":{"x":1}}]})") << test_key
                                     << "Die .qsr-Datei ist fehlerhaft: im Eintrag 1 ist der Wert der Spalte "
                                        "\"Interne Zeit\" weder Text noch Zahl.";
}

void TestQuistorTimestamps::refuses_unusable_qsr()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, key);
    QFETCH(QString, message);
    // The warning is announced only for undecodable content. Announcing it for every row would
    // fail those whose refusal logs nothing, because an announced message that stays away counts
    // as a failure.
    if (message == undecodable)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Die Daten der .qsr-Datei konnten nicht decodiert"));
    QCOMPARE(error_of([&] { QuistorTimestamps::read_qsr(content, key); }), message);
}

void TestQuistorTimestamps::reads_only_csv_and_qsr_files()
{
    QTemporaryDir dir;
    const QString text_file = dir.filePath(QStringLiteral("events.txt"));
    // The file really exists, so the refusal below must come from its suffix and not from a failed
    // attempt to open it.
    KovraFileWriter::write_file(text_file, "Index,Station\r\n");
    QCOMPARE(error_of([&] { QuistorTimestamps::read_timestamps_from_file(text_file, test_key); }),
             QStringLiteral("Es können nur .csv und .qsr Dateien importiert werden"));
    const QString missing = dir.filePath(QStringLiteral("missing.csv"));
    // Only the beginning is compared, because the reason after the colon is not fixed by this
    // test.
    QVERIFY(error_of([&] { QuistorTimestamps::read_timestamps_from_file(missing, test_key); })
                .startsWith(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: ").arg(missing)));
}

void TestQuistorTimestamps::export_takes_times_of_older_firmware_data()
{
    QTest::addColumn<QVariant>("answer");
    QTest::addColumn<QVariantList>("expected");

    // The two lists carry different indexes, 1 and 2, so each row shows which of them was taken.
    const QVariantList events = {record({{"i", "1"}})};
    const QVariantList times = {record({{"i", "2"}})};
    QTest::newRow("events") << QVariant(QVariantMap{{"events", events}, {"times", times}}) << events;
    // An empty "events" list counts like a missing one, and "times" takes its place. If neither
    // holds anything, or the answer is no map at all, the result is an empty list and not an
    // error.
    QTest::newRow("events empty") << QVariant(QVariantMap{{"events", QVariantList()}, {"times", times}}) << times;
    QTest::newRow("only times") << QVariant(QVariantMap{{"times", times}}) << times;
    QTest::newRow("neither") << QVariant(QVariantMap{{"events", QVariantList()}}) << QVariantList();
    QTest::newRow("no object") << QVariant(QStringLiteral("kaputt")) << QVariantList();
}

void TestQuistorTimestamps::export_takes_times_of_older_firmware()
{
    QFETCH(QVariant, answer);
    QFETCH(QVariantList, expected);
    QCOMPARE(QuistorTimestamps::exported_events(answer), expected);
}

void TestQuistorTimestamps::names_the_backup_files()
{
    // Month, day, hour, minute and second all have one digit here, which shows the padding with
    // zeros: 9:05:03 becomes 09-05-03. Hyphens replace the colons, which Windows does not allow in
    // file names.
    const QDateTime moment(QDate(2026, 1, 7), QTime(9, 5, 3));
    QCOMPARE(QuistorTimestamps::backup_file_name(QuistorTimestamps::Backup::Qsr, QStringLiteral("Master"), moment),
             QStringLiteral("quistor_fis_Master_2026-01-07_09-05-03.qsr"));
    QCOMPARE(QuistorTimestamps::backup_file_name(QuistorTimestamps::Backup::Csv, QStringLiteral("Ziel"), moment),
             QStringLiteral("quistor_timestamps_Ziel_2026-01-07_09-05-03.csv"));
}

void TestQuistorTimestamps::key_comes_from_the_settings_and_is_empty_by_default()
{
    QTemporaryDir dir;
    KovraConfig config;
    config.read_defaults(VelmorAppContext::get_resource(QStringLiteral("kovra.ini")));
    // Tells an option that is present but empty from one that is absent; the comparison of the key
    // below could not distinguish the two.
    QVERIFY(config.has_option(QStringLiteral("Quistor"), QStringLiteral("qsr_key")));
    QCOMPARE(QuistorTimestamps::qsr_key(config), QString());
    QFile local(dir.filePath(QStringLiteral("kovra.ini.local")));
    QVERIFY(local.open(QIODevice::WriteOnly));
    local.write("[Quistor]\nqsr_key = " + test_key.toUtf8() + "\n");
    // Closing writes out the buffered text. Without it, read_local could open the file by name and
    // find it still empty.
    local.close();
    // Read after the defaults, so the local value replaces the empty one.
    config.read_local(local.fileName());
    QCOMPARE(QuistorTimestamps::qsr_key(config), test_key);
}

KOVRA_TEST_MAIN(TestQuistorTimestamps)
#include "tst_quistor_timestamps.moc"
