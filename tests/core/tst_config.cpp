/*
 * Checks KovraConfig, which lays a local file over the defaults, and the typed keys in settings
 * that read and write through it. Most tests write their own defaults and local file, read them in
 * that order, change values with set() and compare what get() returns or what save() leaves on
 * disk. Errors are expected as KovraRuntimeException with a German message, which error_of() turns
 * into a string. The last tests compare the shipped kovra.ini with the list of typed keys, so a
 * change to one needs the same change to the other.
 */
#include "core/app_context.h"
#include "core/buildsettings.h"
#include "core/config.h"
#include "core/exceptions.h"
#include "core/settings.h"

#include "support/fullfilesystem.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

namespace {

void write_file(const QString &path, const QByteArray &content)
{
    // QVERIFY leaves only this helper when the file cannot be opened. The test is marked as
    // failed, but its next lines still run.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

QByteArray read_file(const QString &path)
{
    // A file that cannot be opened gives the same result as an empty one. Where the difference
    // counts, the tests ask QFile::exists().
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

class TestConfig : public QObject
{
    Q_OBJECT

    QString m_dir;
    // Defaults written by the single test; the shipped file is reached through get_resource()
    // instead.
    QString m_defaults;
    // The file that save() writes, at the path last given to read_local().
    QString m_local;

    // The message of the KovraRuntimeException that `fn` throws; empty when it throws none.
    template<typename Fn>
    static QString error_of(Fn fn)
    {
        try {
            fn();
        } catch (const KovraRuntimeException &e) {
            // An exception without a message still has to differ from no exception, for which the
            // result is empty.
            return e.message.isEmpty() ? QStringLiteral("(leer)") : e.message;
        }
        return {};
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row. As the whole
    // data folder is removed, no local file of an earlier row can be merged into the next one.
    void init()
    {
        m_dir = DataFolders::data_path();
        QDir(m_dir).removeRecursively();
        DataFolders::create();
        m_defaults = m_dir + "/defaults.ini";
        m_local = m_dir + "/kovra.ini.local";
    }

    void mergeKeepsFirstAppearanceAndWritesWholeConfiguration()
    {
        // The defaults mix what the reader accepts: "=" and ":" as separators, a key in capitals,
        // comments with and without indentation, and an indented line that continues the value
        // above it.
        write_file(m_defaults, "# defaults\n"
                               "[Kovra]\n"
                               "Debug = 0\n"
                               "lang: de\n"
                               "theme = 0\n"
                               "\n"
                               "[VelmorDownload]\n"
                               "host = https://download.example\n"
                               "basic_auth =\n"
                               "[Quistor]\n"
                               "host = http://192.168.4.1\n"
                               "  ; a comment inside is skipped\n"
                               "notes = first\n"
                               "    second\n");
        // One entry of each kind: theme replaces a default, extra is a new key in a known section,
        // and the last two sections are new. The doubled percent sign is the escape for a single
        // one.
        write_file(m_local, "[Kovra]\n"
                            "theme = 2\n"
                            "extra = x\n"
                            "[Neu]\n"
                            "a = 1\n"
                            "[MeldesystemRKM]\n"
                            "basic_auth = user:pa%%ss\n");
        KovraConfig config;
        config.read_defaults(m_defaults);
        config.read_local(m_local);
        QCOMPARE(config.get("Kovra", "theme"), QString("2"));
        // Keys are found in any case, but section names are not: DEBUG finds the entry written as
        // Debug, while "neu" below does not find "Neu".
        QCOMPARE(config.get("Kovra", "DEBUG"), QString("0"));
        QCOMPARE(config.get("Kovra", "lang"), QString("de"));
        QCOMPARE(config.get("Quistor", "notes"), QString("first\nsecond"));
        QCOMPARE(config.get("MeldesystemRKM", "basic_auth"), QString("user:pa%ss"));
        QVERIFY(config.has_section("Neu"));
        QVERIFY(!config.has_section("neu"));
        QVERIFY(config.has_option("VelmorDownload", "BASIC_AUTH"));

        config.save();
        // Sections and keys keep the place where they first appeared, so theme stays third with
        // its new value 2 and extra follows it. Keys are written in lower case, comments are gone
        // and a continued line starts with a tab. The basic_auth of VelmorDownload came from the
        // defaults and is left out; the one from the local file stays, with its percent sign still
        // doubled.
        QCOMPARE(read_file(m_local), QByteArray("[Kovra]\n"
                                                "debug = 0\n"
                                                "lang = de\n"
                                                "theme = 2\n"
                                                "extra = x\n"
                                                "\n"
                                                "[VelmorDownload]\n"
                                                "host = https://download.example\n"
                                                "\n"
                                                "[Quistor]\n"
                                                "host = http://192.168.4.1\n"
                                                "notes = first\n"
                                                "\tsecond\n"
                                                "\n"
                                                "[Neu]\n"
                                                "a = 1\n"
                                                "\n"
                                                "[MeldesystemRKM]\n"
                                                "basic_auth = user:pa%%ss\n"
                                                "\n"));
        // Qt reports the rights of the current user in addition to those of the owner, so the user
        // bits are masked out. What remains must be reading and writing for the owner alone, as
        // the file can hold passwords.
        QCOMPARE(QFile::permissions(m_local) & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);

        // The written file reads back to the same configuration.
        KovraConfig again;
        again.read_defaults(m_defaults);
        again.read_local(m_local);
        QCOMPARE(again.get("Quistor", "notes"), QString("first\nsecond"));
        QCOMPARE(again.get("MeldesystemRKM", "basic_auth"), QString("user:pa%ss"));
    }

    void fullDiskKeepsTheSavedFile()
    {
        FullFileSystem disk;
        KOVRA_REQUIRE_FULL_FILE_SYSTEM(disk);
        const QString local = disk.path() + "/kovra.ini.local";
        write_file(m_defaults, "[Kovra]\ntheme = 1\n");
        KovraConfig config;
        config.read_defaults(m_defaults);
        config.read_local(local);
        // This first save has to succeed while there is still room, so that there is a good file
        // for the failed save to spare.
        config.save();
        const QByteArray saved = read_file(local);
        disk.fill();

        config.set("Kovra", "theme", "3");
        const QString error = error_of([&] { config.save(); });
        QVERIFY2(error.startsWith("Die Datei \"" + local + "\" konnte nicht geschrieben werden: "), qPrintable(error));
        QCOMPARE(read_file(local), saved);
        // Only the filler and the old file may remain: a failed save must not leave a half-written
        // temporary file behind. entryList() sorts by name, which fixes the order.
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files), QStringList({"filler", "kovra.ini.local"}));
    }

    void savedBasicAuthFromDefaultsStaysOutUnlessSet()
    {
        write_file(m_defaults, "[VelmorDownload]\nhost = h\nbasic_auth = geheim:wort\n");
        KovraConfig config;
        config.read_defaults(m_defaults);
        config.read_local(m_local);
        config.save();
        QVERIFY(!read_file(m_local).contains("basic_auth"));
        // set() makes the entry the user's own, and from then on it is saved. A password that
        // comes only from the defaults is not copied into the local file.
        config.set("VelmorDownload", "basic_auth", "neu:pw");
        config.save();
        QVERIFY(read_file(m_local).contains("basic_auth = neu:pw\n"));
    }

    void brokenFileIsRejected_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        QTest::newRow("duplicate key") << QByteArray("[Kovra]\nlang = it\n\nLANG = en\n")
                                       << "Zeile 4: Der Schlüssel \"lang\" kommt im Abschnitt \"Kovra\" doppelt vor.";
        QTest::newRow("duplicate section") << QByteArray("[Kovra]\nlang = it\n[Quistor]\n[Kovra]\n")
                                           << "Zeile 4: Der Abschnitt \"Kovra\" kommt doppelt vor.";
        QTest::newRow("no separator") << QByteArray("[Kovra]\nlang = it\nlang de\n") << "Zeile 3: Die Zeile ist weder";
        QTest::newRow("empty key") << QByteArray("[Kovra]\nlang = it\n= de\n") << "Zeile 3: Die Zeile ist weder";
        QTest::newRow("entry before section") << QByteArray("lang = it\n[Kovra]\n") << "Zeile 1: Vor dem ersten";
        // The byte \xe9 begins a longer sequence in UTF-8, but a line break follows it, so the
        // line cannot be decoded.
        QTest::newRow("not UTF-8") << QByteArray("[Kovra]\nlang = it\xe9\n") << "Zeile 2: Die Zeile ist nicht in UTF-8";
    }

    void brokenFileIsRejected()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        // The value fr occurs in none of the broken files. Most of them set lang to it before the
        // faulty line, so a reader that stored entries as it went would fail the check for fr
        // below.
        write_file(m_defaults, "[Kovra]\nlang = fr\n");
        write_file(m_local, content);
        KovraConfig config;
        config.read_defaults(m_defaults);
        const QString error = error_of([&] { config.read_local(m_local); });
        QVERIFY2(error.contains(m_local), qPrintable(error));
        QVERIFY2(error.contains(expected), qPrintable(error));
        QCOMPARE(config.get("Kovra", "lang"), QString("fr"));
        QVERIFY(!config.has_section("Quistor"));
    }

    // What set() takes is what the next start reads back from the saved file.
    void savedValuesReadBackUnchanged_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two lines") << "eins\nzwei" << "eins\nzwei";
        QTest::newRow("empty line inside") << "eins\n\nzwei" << "eins\n\nzwei";
        QTest::newRow("empty lines inside") << "eins\n\n\nzwei" << "eins\n\n\nzwei";
        // An empty first line is part of the value and is kept, whereas empty lines at the end are
        // dropped.
        QTest::newRow("first line empty") << "\nzwei" << "\nzwei";
        QTest::newRow("blanks inside") << "Ski Club  Musterdorf" << "Ski Club  Musterdorf";
        QTest::newRow("blanks around") << "  x \t" << "x";
        // Blanks are removed around each line and not only around the whole value, since the
        // indentation of a following line only marks it as continued.
        QTest::newRow("blanks around lines") << "eins  \n   zwei " << "eins\nzwei";
        QTest::newRow("empty lines at the end") << "eins\n\n \n" << "eins";
        QTest::newRow("Windows line ends") << "eins\r\nzwei\r\n" << "eins\nzwei";
        QTest::newRow("equals signs") << "a=b = c" << "a=b = c";
        QTest::newRow("colon") << "benutzer:pass:wort" << "benutzer:pass:wort";
        QTest::newRow("percent") << "50%% Rabatt\n100%%" << "50% Rabatt\n100%";
        // In the file such a line must stay indented. At the start of a line it would open a
        // second Kovra section or, in the next row, become an entry of its own.
        QTest::newRow("line like a section") << "eins\n[Kovra]" << "eins\n[Kovra]";
        QTest::newRow("line like an entry") << "eins\nlang = de" << "eins\nlang = de";
        QTest::newRow("empty") << "" << "";
    }

    void savedValuesReadBackUnchanged()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        write_file(m_defaults, "[Kovra]\nlang = de\n");
        KovraConfig config;
        config.read_defaults(m_defaults);
        config.read_local(m_local);
        config.set("Notizen", "text", value);
        // An entry right after the tested value shows whether that value runs on into its
        // neighbour when the file is read again.
        config.set("Notizen", "danach", "x");
        // Already get() before the save returns the cleaned value, so the running program and the
        // next start see the same text.
        QCOMPARE(config.get("Notizen", "text"), expected);
        config.save();

        KovraConfig again;
        again.read_defaults(m_defaults);
        again.read_local(m_local);
        QCOMPARE(again.get("Notizen", "text"), expected);
        QCOMPARE(again.get("Notizen", "danach"), QString("x"));
        QCOMPARE(again.get("Kovra", "lang"), QString("de"));
    }

    // A following line that begins like a comment would be dropped by the reader.
    void setRejectsCommentLikeLines_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("hash") << "eins\n# zwei";
        // Indentation does not help here, because the reader also takes an indented line that
        // begins with ";" for a comment.
        QTest::newRow("semicolon") << "eins\n  ;zwei";
    }

    void setRejectsCommentLikeLines()
    {
        QFETCH(QString, value);
        KovraConfig config;
        // The old value is there to show that a refused set() changes nothing.
        config.set("S", "k", "alt");
        QVERIFY(error_of([&] { config.set("S", "k", value); }).contains("Kommentar"));
        QCOMPARE(config.get("S", "k"), QString("alt"));
    }

    void readErrorNamesFileLineAndReason()
    {
        write_file(m_local, "[Kovra]\nlang = it\nlang de\n");
        KovraConfig config;
        // The exception is caught here by its own type, since error_of() would keep only the
        // message and lose file, line and reason.
        try {
            config.read_local(m_local);
            QFAIL("no error");
        } catch (const KovraConfigFileException &error) {
            QCOMPARE(error.file, m_local);
            QCOMPARE(error.line, 3);
            QCOMPARE(error.reason, QString("Die Zeile ist weder Abschnitt noch Eintrag noch Kommentar."));
            QCOMPARE(error.message, "Fehler in der Konfigurationsdatei \"" + m_local
                                        + "\", Zeile 3: Die Zeile ist weder Abschnitt noch Eintrag noch Kommentar.");
        }
    }

    void missingLocalFileIsSkipped()
    {
        write_file(m_defaults, "[Kovra]\nlang = de\n");
        KovraConfig config;
        config.read_defaults(m_defaults);
        // No exception may come from this call: a missing local file leaves the defaults as they
        // are. Only asking for an entry that is in neither file is an error, with one text for a
        // missing key and another for a missing section.
        config.read_local(m_dir + "/fehlt.ini");
        QCOMPARE(config.get("Kovra", "lang"), QString("de"));
        QCOMPARE(error_of([&] { config.get("Kovra", "theme"); }),
                 QString("In der Konfiguration fehlt der Eintrag \"theme\" im Abschnitt \"Kovra\"."));
        QCOMPARE(error_of([&] { config.get("Quistor", "host"); }),
                 QString("In der Konfiguration fehlt der Abschnitt \"Quistor\"."));
    }

    void interpolation_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("expected"); // null: the value cannot be read
        QTest::newRow("plain") << "abc" << "abc";
        QTest::newRow("double percent") << "50%% Rabatt" << "50% Rabatt";
        QTest::newRow("reference") << "%(base)s/api" << "http://host/api";
        QTest::newRow("reference any case") << "%(BASE)s" << "http://host";
        QTest::newRow("chained reference") << "%(chain)s!" << "http://host/x!";
        QTest::newRow("lone percent") << "pa%ss" << QString();
        QTest::newRow("percent at end") << "100%" << QString();
        QTest::newRow("reference without s") << "%(base)" << QString();
        QTest::newRow("missing reference") << "%(fehlt)s" << QString();
        // A value that refers to itself would never come to an end, so it has to be reported as an
        // error.
        QTest::newRow("self reference") << "%(value)s" << QString();
    }

    void interpolation()
    {
        QFETCH(QString, raw);
        QFETCH(QString, expected);
        // The raw value goes through a file because set() refuses a lone percent sign. Reading
        // such a file succeeds; the error comes only when get() resolves the value.
        write_file(m_defaults, "[S]\nbase = http://host\nchain = %(base)s/x\nvalue = " + raw.toUtf8() + "\n");
        KovraConfig config;
        config.read_defaults(m_defaults);
        // isNull() and not isEmpty(): a null QString stands for an expected error.
        if (expected.isNull()) {
            const QString error = error_of([&] { config.get("S", "value"); });
            QVERIFY(error.startsWith("Der Wert von \"value\" im Abschnitt \"S\" ist ungültig: "));
            QVERIFY2(!error.contains(raw), "the value may be a password");
        } else {
            QCOMPARE(config.get("S", "value"), expected);
        }
    }

    void setRejectsLonePercent()
    {
        KovraConfig config;
        QVERIFY(!error_of([&] { config.set("S", "basic_auth", "a:b%c"); }).isEmpty());
        // The value is checked before it is stored, so a refused one does not leave an entry
        // behind.
        QVERIFY(!config.has_option("S", "basic_auth"));
        config.set("S", "basic_auth", "a:b%%c");
        QCOMPARE(config.get("S", "basic_auth"), QString("a:b%c"));
    }

    void truthAndNumbers_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QVariant>("truth");  // invalid: not a truth value
        QTest::addColumn<QVariant>("number"); // invalid: not a whole number
        // 1 and 0 are the only rows that are valid both as truth value and as number; -12 and 7
        // are numbers but not truth values.
        QTest::newRow("1") << "1" << QVariant(true) << QVariant(1);
        QTest::newRow("0") << "0" << QVariant(false) << QVariant(0);
        QTest::newRow("YES") << "YES" << QVariant(true) << QVariant();
        QTest::newRow("True") << "True" << QVariant(true) << QVariant();
        QTest::newRow("on") << "on" << QVariant(true) << QVariant();
        QTest::newRow("No") << "No" << QVariant(false) << QVariant();
        QTest::newRow("false") << "false" << QVariant(false) << QVariant();
        QTest::newRow("OFF") << "OFF" << QVariant(false) << QVariant();
        QTest::newRow("negative") << "-12" << QVariant() << QVariant(-12);
        QTest::newRow("plus") << "+7" << QVariant() << QVariant(7);
        QTest::newRow("blanks") << "  42  " << QVariant() << QVariant(42);
        QTest::newRow("decimal") << "4.5" << QVariant() << QVariant();
        // Numbers are read as decimal only, so 0x10 is refused and not taken as 16.
        QTest::newRow("hex") << "0x10" << QVariant() << QVariant();
        QTest::newRow("word") << "ja" << QVariant() << QVariant();
        QTest::newRow("empty") << "" << QVariant() << QVariant();
    }

    void truthAndNumbers()
    {
        QFETCH(QString, value);
        QFETCH(QVariant, truth);
        QFETCH(QVariant, number);
        KovraConfig config;
        config.set("S", "k", value);
        if (truth.isValid())
            QCOMPARE(config.get_boolean("S", "k"), truth.toBool());
        else
            QVERIFY(error_of([&] { config.get_boolean("S", "k"); }).contains("kein Wahrheitswert"));
        if (number.isValid())
            QCOMPARE(config.get_int("S", "k"), number.toInt());
        else
            QVERIFY(error_of([&] { config.get_int("S", "k"); }).contains("keine ganze Zahl"));
    }

    void debugReadings_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("logLevelDebug");
        QTest::addColumn<bool>("displaysDebug");
        QTest::newRow("1") << "1" << true << true;
        // The two readings differ here: get_boolean() accepts the word true, while debug_mode()
        // does not.
        QTest::newRow("true") << "true" << true << false;
        QTest::newRow("0") << "0" << false << false;
    }

    void debugReadings()
    {
        QFETCH(QString, value);
        QFETCH(bool, logLevelDebug);
        QFETCH(bool, displaysDebug);
        KovraConfig config;
        config.set("Kovra", "debug", value);
        QCOMPARE(config.get_boolean("Kovra", "debug"), logLevelDebug);
        QCOMPARE(config.debug_mode(), displaysDebug);
    }

    void formerLivetimingHostIsReplaced_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("former") << QString(BuildSettings::FORMER_LIVETIMING_HOST) << true;
        QTest::newRow("other") << "https://eigener.server" << false;
    }

    void formerLivetimingHostIsReplaced()
    {
        QFETCH(QString, host);
        QFETCH(bool, replaced);
        write_file(m_defaults, "[VelmorLivetiming]\nhost = " + host.toUtf8() + "\n");
        KovraConfig config;
        config.read_defaults(m_defaults);
        config.read_local(m_local);
        // The call saves by itself when it replaces the host. init() has removed the local file,
        // so its existence afterwards shows whether a save took place.
        QCOMPARE(config.replace_former_livetiming_host(), replaced);
        QCOMPARE(config.get("VelmorLivetiming", "host"), replaced ? QString(BuildSettings::LIVETIMING_HOST) : host);
        QCOMPARE(QFile::exists(m_local), replaced);
        if (replaced)
            QCOMPARE(read_file(m_local), "[VelmorLivetiming]\nhost = " + QByteArray(BuildSettings::LIVETIMING_HOST) + "\n\n");
    }

    void readsFromOtherThreadsSeeWholeValues()
    {
        KovraConfig config;
        // The values differ in length, 218 and 318 characters, and in nearly every letter, so a
        // read that mixed both would equal neither.
        const QString a = "https://a.example/" + QString(200, 'a');
        const QString b = "https://b.example/" + QString(300, 'b');
        config.set("VelmorLivetiming", "host", a);
        std::atomic<bool> torn{false};
        std::atomic<bool> stop{false};
        std::vector<std::unique_ptr<QThread>> readers;
        for (int t = 0; t < 4; ++t) {
            // The threads only set a flag, and the check is made in the test's own thread after
            // they have ended. The lambda refers to local variables, so each thread must be
            // finished before the test returns.
            readers.emplace_back(QThread::create([&] {
                while (!stop) {
                    const QString host = config.get("VelmorLivetiming", "host");
                    if (host != a && host != b)
                        torn = true;
                }
            }));
            readers.back()->start();
        }
        // Round 0 writes b over the a set above and round 1 writes a again, so each of the 2000
        // calls really changes the value.
        for (int i = 0; i < 2000; ++i)
            config.set("VelmorLivetiming", "host", i % 2 ? a : b);
        stop = true;
        for (auto &reader : readers)
            QVERIFY(reader->wait(5000));
        QVERIFY(!torn);
    }

    void shippedDefaultsHoldEveryKeyAndNoCredentials()
    {
        const QString path = VelmorAppContext::get_resource("kovra.ini");
        QVERIFY(QFile::exists(path));
        KovraConfig config;
        config.read_defaults(path);
        const QList<QPair<QString, QString>> keys = {
            {"Kovra", "debug"},   {"Kovra", "lang"},         {"Kovra", "theme"},
            {"Kovra", "db_name"}, {"Kovra", "timing_system"}, {"Quistor", "host"},
            {"Quistor", "websocket_url"}, {"Quistor", "num_neighbors"}, {"VelmorLivetiming", "host"},
            {"VelmorDownload", "host"},   {"MeldesystemRKM", "host"}};
        for (const auto &[section, key] : keys)
            QVERIFY2(!config.get(section, key).isEmpty(), qPrintable(section + "/" + key));
        QCOMPARE(config.get_boolean("Kovra", "debug"), false);
        // The result is not needed: get_int() throws when the shipped value is not a whole number,
        // and that fails the test.
        config.get_int("Kovra", "theme");
        config.get_int("Quistor", "num_neighbors");
        QCOMPARE(config.get("VelmorLivetiming", "host"), QString(BuildSettings::LIVETIMING_HOST));
        QCOMPARE(config.get("Quistor", "simulator_address"), QString("127.0.0.1:18081"));
        QVERIFY(!config.has_option("VelmorDownload", "basic_auth"));
        QVERIFY(!config.has_option("MeldesystemRKM", "basic_auth"));
    }

    // Both ways, so that a misspelt section or key (which would read its default for ever) or a
    // default changed on one side only shows.
    void typedKeysHaveTheDefaultsOfTheShippedFile()
    {
        QFile file(VelmorAppContext::get_resource("kovra.ini"));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        // The file is read here with two patterns of its own and not through KovraConfig, so the
        // raw text is compared, without merging or percent handling. Lines that match neither
        // pattern, such as comments, are skipped.
        static const QRegularExpression header(QStringLiteral("^\\[(.+)\\]$"));
        static const QRegularExpression entry(QStringLiteral("^(\\w+)\\s*=\\s*(.*)$"));
        QMap<QString, QString> shipped;
        QString section;
        for (const QString &line : QString::fromUtf8(file.readAll()).split('\n')) {
            if (const QRegularExpressionMatch m = header.match(line); m.hasMatch())
                section = m.captured(1);
            else if (const QRegularExpressionMatch m = entry.match(line); m.hasMatch())
                shipped.insert(section + "/" + m.captured(1), m.captured(2).trimmed());
        }
        // Both maps use section/name as key, for example Kovra/theme, so equal names in different
        // sections stay apart.
        QMap<QString, QString> typed;
        for (const settings::Listed &key : settings::listed())
            typed.insert(key.section + "/" + key.name, key.fallback);
        for (auto it = shipped.cbegin(); it != shipped.cend(); ++it) {
            QVERIFY2(typed.contains(it.key()), qPrintable(it.key() + " has no typed key"));
            QCOMPARE(typed.value(it.key()), it.value());
        }
        // The way back needs only the names, because the loop above has already compared the
        // values of the keys found on both sides.
        for (const QString &key : typed.keys())
            QVERIFY2(shipped.contains(key), qPrintable(key + " is not in the shipped defaults"));
    }

    void typedKeysReadTheirDefaultUntilSet()
    {
        KovraConfig config;
        // The configuration is empty, so these values come from the typed keys themselves. A time
        // without a default is an invalid QDateTime.
        QCOMPARE(settings::get(config, settings::quistor::num_neighbors), 5);
        QCOMPARE(settings::get(config, settings::kovra::debug), false);
        QCOMPARE(settings::text(config, settings::kovra::debug), QString("0"));
        QVERIFY(!settings::get(config, settings::zeitnahme::gewaehlt_um).isValid());

        settings::set(config, settings::quistor::num_neighbors, 7);
        settings::set(config, settings::kovra::debug, true);
        // The 250 milliseconds must survive being stored as text.
        const QDateTime chosen(QDate(2025, 1, 27), QTime(9, 30, 0, 250));
        settings::set(config, settings::zeitnahme::gewaehlt_um, chosen);
        QCOMPARE(config.get("Quistor", "num_neighbors"), QString("7"));
        QCOMPARE(config.get("Kovra", "debug"), QString("1"));
        QCOMPARE(settings::get(config, settings::zeitnahme::gewaehlt_um), chosen);

        config.set("Kovra", "debug", "yes");
        // The typed key accepts yes just as get_boolean() does, but debug_mode() still does not.
        QCOMPARE(settings::get(config, settings::kovra::debug), true);
        QVERIFY(!config.debug_mode());
        config.set("Quistor", "num_neighbors", "fünf");
        // The default stands in only for a missing entry. One that is there but is not a number
        // throws, so a typing mistake is not hidden behind the 5.
        QVERIFY_THROWS_EXCEPTION(KovraRuntimeException, settings::get(config, settings::quistor::num_neighbors));
    }
};

KOVRA_TEST_MAIN(TestConfig)
#include "tst_config.moc"
