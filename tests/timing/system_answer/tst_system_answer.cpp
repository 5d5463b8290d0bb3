/*
 * Checks how read_answer and read_error turn a device's status answer into the view that the page
 * shows: texts, icons, the overall sync text and the action for the clock. Tests start from one
 * complete answer and pass only the entries that differ, so each case shows the effect of its
 * change alone. ClockMemory is handed in by the caller and carries the last seen date and the
 * warning flag from one read to the next; tests that need a history therefore reuse one object,
 * the others start with a fresh one.
 */
#include "support/testmain.h"
#include "timing/system_answer.h"

#include <QRegularExpression>

using namespace QuistorSystem;

namespace {

// A master with start, finish and intermediate 1 synchronised and in radio contact.
QVariantMap system_answer(const QVariantMap &changes = {})
{
    // Every value is text, as the reading code has to parse it. Both spellings of the synchronised
    // state occur on purpose of coverage, and interim_2 is absent so that the second intermediate
    // is unregistered.
    QVariantMap r{{"serial", "0"},
                  {"battery_level", "92"},
                  {"channel", "3"},
                  {"loudspeaker", "on"},
                  {"starter_status", "Synchronised"},
                  {"stopper_status", "Synchronized"},
                  {"interim_1", "2"},
                  {"interim_4", "16"},
                  {"interim_1_status", "Synchronised"},
                  {"RSSI_start", "-71"},
                  {"RSSI_stop", "-110"},
                  {"RSSI_interim_1", "-120"},
                  {"systemTime", "216409923"},
                  {"dateAndTime", "2026-01-27 10:00:00.123456"},
                  {"systemSerialNumber", "Q-0815"},
                  {"firmwareVersion", "v2.1.5"},
                  {"NextFreeIndex", "18"},
                  {"timeWindow_128_begin", "5"},
                  {"timeWindow_128_end", "600"}};
    // An invalid QVariant means that the entry is missing from the answer, which is a different
    // case from an entry with an empty text.
    for (auto change = changes.cbegin(); change != changes.cend(); ++change)
        if (change.value().isValid())
            r.insert(change.key(), change.value());
        else
            r.remove(change.key());
    return {{"elapsed", 0.01}, {"r", r}};
}

// Both functions alter their input visibly, so a view that shows the raw code or version instead
// of the looked-up name fails the comparison.
const DisplayNames names{[](const QString &code) { return code == "0" ? QString("Master") : "Station " + code; },
                         [](const QString &version) { return version + " (neu)"; }};

View read(const QVariantMap &changes, ClockMemory &memory)
{
    // QTest fails a test whose announced message never comes, so this also checks that every
    // successful read logs the registered intermediate modules. It has to be announced before the
    // read.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^angemeldete Zwischenzeit-Module: "));
    return read_answer(system_answer(changes), memory, names);
}

// A label of the view by name: its tip and its icon as a number.
std::pair<QString, int> label(const View &view, const QString &name)
{
    const QMap<QString, SyncLabel> sync{{"start", view.sync_start}, {"ziel", view.sync_ziel},
                                        {"zz1", view.sync_zz1},     {"zz2", view.sync_zz2}};
    const QMap<QString, SignalLabel> signal{{"signal start", view.signal_start}, {"signal ziel", view.signal_ziel},
                                            {"signal zz1", view.signal_zz1},     {"signal zz2", view.signal_zz2}};
    if (sync.contains(name))
        return {sync.value(name).tip, int(sync.value(name).icon)};
    // A name in neither map gives a default-built signal label rather than an error, so a mistyped
    // name in a data row shows up as an empty tip.
    return {signal.value(name).tip, int(signal.value(name).icon)};
}

const QString unset_warning = "Auf den Quistor-Geräten ist das aktuelle Datum/Uhrzeit nicht gesetzt!";
const QString jumped_warning = "Auf den Quistor-Geräten ist das aktuelle Datum/Uhrzeit in die Vergangenheit gesprungen!";

} // namespace

class TestSystemAnswer : public QObject
{
    Q_OBJECT

private slots:
    void reads_a_complete_answer();
    void shows_module_states_data();
    void shows_module_states();
    void signal_icons_data();
    void signal_icons();
    void uptime_drops_microseconds_and_days_data();
    void uptime_drops_microseconds_and_days();
    void sets_an_unset_clock_or_warns_once();
    void failure_shows_not_connected();
};

void TestSystemAnswer::reads_a_complete_answer()
{
    ClockMemory memory;
    const View view = read({}, memory);
    QVERIFY(view.answered);
    QCOMPARE(view.current_station, "0");
    QCOMPARE(view.channel, "3");
    QCOMPARE(view.loudspeaker, 1);
    QCOMPARE(view.battery_level, 92);
    QVERIFY(view.master_buttons);
    // The two interim entries of the answer are combined into one set of flags, whatever their
    // synchronisation state.
    QCOMPARE(view.stations, StationFlags::INTERIM_1 | StationFlags::INTERIM_4);

    const Fields &f = view.fields;
    QCOMPARE(f.station, "Master");
    QCOMPARE(f.battery, "92%");
    QCOMPARE(f.channel, "3");
    // 216409923 without its last six digits is 216 seconds, that is 3 minutes and 36 seconds.
    QCOMPARE(f.uptime, "00:03:36");
    QCOMPARE(f.date_time, "2026-01-27 10:00:00");
    QCOMPARE(f.serial_number, "Q-0815");
    // The leading "v" is cut before the version reaches the name function, which then appends its
    // suffix.
    QCOMPARE(f.firmware, "2.1.5 (neu)");
    QCOMPARE(f.next_index, "18");
    QCOMPARE(f.audio, "on");
    QCOMPARE(f.window_min, "5");
    QCOMPARE(f.window_max, "600");

    QCOMPARE(label(view, "start"), std::make_pair(QString("Startmodul: Synchronised"), int(SyncIcon::Green)));
    QCOMPARE(label(view, "ziel"), std::make_pair(QString("Zielmodul: Synchronized"), int(SyncIcon::Green)));
    QCOMPARE(label(view, "zz1"), std::make_pair(QString("Zwischenzeit 1: Synchronised"), int(SyncIcon::Green)));
    // No interim_2 entry exists, so the tip speaks of registration and not of a lost connection.
    QCOMPARE(label(view, "zz2"), std::make_pair(QString("Zwischenzeit 2 nicht angemeldet"), int(SyncIcon::Off)));
    QCOMPARE(label(view, "signal start"), std::make_pair(QString("Signalstärke Start: -71 dBm"), int(SignalIcon::Full)));
    QCOMPARE(label(view, "signal ziel"), std::make_pair(QString("Signalstärke Ziel: -110 dBm"), int(SignalIcon::Medium)));
    QCOMPARE(label(view, "signal zz1"),
             std::make_pair(QString("Signalstärke Zwischenzeit 1: -120 dBm"), int(SignalIcon::Low)));
    QCOMPARE(label(view, "signal zz2"),
             std::make_pair(QString("Signalstärke Zwischenzeit 2: kein Funkkontakt oder nicht angemeldet"),
                            int(SignalIcon::Off)));
    QCOMPARE(view.sync_text, "Synchronized");
    QCOMPARE(view.sync_style, StatusStyle::Ok);
    QCOMPARE(view.clock, ClockAction::None);
    // The memory keeps the date as the device sent it, with its fraction, although the field above
    // shows it without.
    QCOMPARE(memory.last_system_date, "2026-01-27 10:00:00.123456");
}

void TestSystemAnswer::shows_module_states_data()
{
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("sync_text");
    QTest::addColumn<bool>("master");

    const int green = int(SyncIcon::Green);
    const int red = int(SyncIcon::Red);
    const int off = int(SyncIcon::Off);
    QTest::newRow("start unsynchronised") << QVariantMap{{"starter_status", "Unsynchronised"}} << "start"
                                          << "Startmodul: Unsynchronised" << red << "Unsynchronized" << true;
    // Lost radio contact changes the tip and the overall text, but the icon stays green because it
    // follows the reported synchronisation state.
    QTest::newRow("start offline from the master") << QVariantMap{{"RSSI_start", "-1000"}} << "start"
                                                   << "Startmodul Offline" << green << "Start offline" << true;
    QTest::newRow("start signal without contact") << QVariantMap{{"RSSI_start", "-1000"}} << "signal start"
                                                  << "Signalstärke Start: kein Funkkontakt" << int(SignalIcon::Off)
                                                  << "Start offline" << true;
    // A signal value that is no number is treated like a lost contact, not like 0 or an error.
    QTest::newRow("start signal no number") << QVariantMap{{"RSSI_start", "n/a"}} << "signal start"
                                            << "Signalstärke Start: kein Funkkontakt" << int(SignalIcon::Off)
                                            << "Start offline" << true;
    // When the answer comes from the start module itself, its own missing signal value does not
    // count as offline. The master buttons are off because the connected device is not the master.
    QTest::newRow("connected to the start module") << QVariantMap{{"serial", "1"}, {"RSSI_start", "-1000"}} << "start"
                                                   << "Startmodul: Synchronised" << green << "Synchronized" << false;
    QTest::newRow("finish offline") << QVariantMap{{"RSSI_stop", "-999"}} << "ziel" << "Zielmodul Offline" << green
                                    << "Ziel offline" << true;
    // The invalid QVariant removes the entry: a finish module without a state is shown as not
    // connected and also spoils the overall text.
    QTest::newRow("finish module unknown") << QVariantMap{{"stopper_status", QVariant()}} << "ziel"
                                           << "nicht verbunden" << off << "Unsynchronized" << true;
    // Intermediates are optional: neither a missing nor an offline one changes the overall text,
    // unlike the start and finish modules.
    QTest::newRow("intermediate 1 not registered") << QVariantMap{{"interim_1", QVariant()}} << "zz1"
                                                   << "Zwischenzeit 1 nicht angemeldet" << off << "Synchronized" << true;
    QTest::newRow("intermediate 1 offline") << QVariantMap{{"RSSI_interim_1", "-1000"}} << "zz1"
                                            << "Zwischenzeit 1 Offline" << green << "Synchronized" << true;
    // An intermediate that reports itself unsynchronised does change the overall text. Its signal
    // value is ignored, since the answer comes from that very module.
    QTest::newRow("intermediate 1 unsynchronised, connected to it")
        << QVariantMap{{"serial", "2"}, {"RSSI_interim_1", "-1000"}, {"interim_1_status", "Unsynchronized"}} << "zz1"
        << "Zwischenzeit 1: Unsynchronized" << red << "Unsynchronized" << false;
    // An unknown state is shown literally with the icon off, but it does not count as
    // unsynchronised.
    QTest::newRow("intermediate state unknown") << QVariantMap{{"interim_1_status", "Searching"}} << "zz1"
                                                << "Zwischenzeit 1: Searching" << off << "Synchronized" << true;
    // The light barrier notice replaces the overall text even with all modules synchronised, while
    // the module's own label stays as it was.
    QTest::newRow("light barrier not aligned") << QVariantMap{{"openLightBarrier_id_0", "1"}} << "start"
                                               << "Startmodul: Synchronised" << green
                                               << "Lichtschranke nicht ausgerichtet" << true;
    QTest::newRow("connected to the finish module") << QVariantMap{{"serial", "128"}, {"RSSI_stop", "-1000"}} << "ziel"
                                                    << "Zielmodul: Synchronized" << green << "Synchronized" << false;
}

void TestSystemAnswer::shows_module_states()
{
    QFETCH(QVariantMap, changes);
    QFETCH(QString, label);
    QFETCH(QString, tip);
    QFETCH(int, icon);
    QFETCH(QString, sync_text);
    QFETCH(bool, master);
    ClockMemory memory;
    const View view = read(changes, memory);
    // The fetched column hides the helper of the same name, so the call needs the global
    // qualifier.
    QCOMPARE(::label(view, label), std::make_pair(tip, icon));
    QCOMPARE(view.sync_text, sync_text);
    QCOMPARE(view.sync_style, sync_text == "Synchronized" ? StatusStyle::Ok : StatusStyle::Warn);
    QCOMPARE(view.master_buttons, master);
}

void TestSystemAnswer::signal_icons_data()
{
    QTest::addColumn<int>("dbm");
    QTest::addColumn<SignalIcon>("icon");

    // The pairs sit on both sides of each limit: contact starts at -997, medium at -114 and full
    // at -105. Zero and positive values are no valid signal and give the same icon as no contact.
    const QList<std::pair<int, SignalIcon>> table = {
        {-1000, SignalIcon::Off}, {-998, SignalIcon::Off},   {-997, SignalIcon::Low}, {-115, SignalIcon::Low},
        {-114, SignalIcon::Medium}, {-106, SignalIcon::Medium}, {-105, SignalIcon::Full}, {-1, SignalIcon::Full},
        {0, SignalIcon::Off},     {12, SignalIcon::Off}};
    for (const auto &[dbm, icon] : table)
        QTest::addRow("%d dBm", dbm) << dbm << icon;
}

void TestSystemAnswer::signal_icons()
{
    QFETCH(int, dbm);
    QFETCH(SignalIcon, icon);
    QCOMPARE(signal_icon(dbm), icon);
}

void TestSystemAnswer::uptime_drops_microseconds_and_days_data()
{
    QTest::addColumn<QString>("system_time");
    QTest::addColumn<QString>("uptime");

    QTest::newRow("216 s") << "216409923" << "00:03:36";
    // Six digits are all microseconds; nothing is left in front of them, which must read as zero
    // seconds.
    QTest::newRow("six digits") << "999999" << "00:00:00";
    QTest::newRow("missing") << "" << "00:00:00";
    // 90061 seconds are one day (86400) and 3661 seconds; the day is dropped and 01:01:01 remains.
    QTest::newRow("a day and more") << "90061000000" << "01:01:01";
    QTest::newRow("no number") << "abc1234567" << "00:00:00";
}

void TestSystemAnswer::uptime_drops_microseconds_and_days()
{
    QFETCH(QString, system_time);
    QFETCH(QString, uptime);
    QCOMPARE(QuistorSystem::uptime(system_time), uptime);
}

void TestSystemAnswer::sets_an_unset_clock_or_warns_once()
{
    ClockMemory memory;
    // This first read gives the memory a valid date, without which the second could not notice a
    // jump into the past.
    read({}, memory);
    QTest::ignoreMessage(QtWarningMsg, qPrintable(unset_warning));
    QTest::ignoreMessage(QtWarningMsg, qPrintable(jumped_warning));
    View view = read({{"dateAndTime", "1970-01-01 00:00:05.0"}}, memory);
    // On the master an unset clock is to be set, so no warning is shown and the remembered date is
    // cleared.
    QCOMPARE(view.clock, ClockAction::SetClock);
    QCOMPARE(memory.last_system_date, std::nullopt);
    QVERIFY(!memory.warning_displayed);

    // On another module the clock is not set from here, so the user is warned. The log message
    // comes with every read, but the view asks for the warning the first time and the flag in the
    // shared memory suppresses it afterwards.
    for (const ClockAction expected : {ClockAction::ShowWarning, ClockAction::None, ClockAction::None}) {
        QTest::ignoreMessage(QtWarningMsg, qPrintable(unset_warning));
        view = read({{"serial", "128"}, {"dateAndTime", "-"}}, memory);
        QCOMPARE(view.clock, expected);
        QVERIFY(memory.warning_displayed);
    }
    QVERIFY(clock_warning().contains("master-Modul"));
}

void TestSystemAnswer::failure_shows_not_connected()
{
    // A failure can arrive as an answer with raw bytes or as an error text; both ways must lead to
    // the same view. The memory starts with a date to show that a failure clears it.
    for (const bool raw_answer : {false, true}) {
        ClockMemory memory{QString("2026-01-27 10:00:00.0"), false};
        const QString failure = "Beim Versuch, die Funktion \"Systeminformationen abrufen\" auszuführen";
        const View view = raw_answer ? read_answer({{"elapsed", 0.01}, {"raw", failure.toUtf8()}}, memory, names)
                                     : read_error(failure, memory);
        QVERIFY(!view.answered);
        QCOMPARE(view.error_text, failure);
        QCOMPARE(memory.last_system_date, std::nullopt);
        QVERIFY(!view.master_buttons);
        QCOMPARE(view.current_station, std::nullopt);
        QCOMPARE(view.stations, std::nullopt);
        QCOMPARE(view.battery_level, std::nullopt);
        for (const QString &field : {view.fields.station, view.fields.battery, view.fields.channel,
                                     view.fields.uptime, view.fields.serial_number, view.fields.date_time,
                                     view.fields.firmware, view.fields.next_index, view.fields.audio})
            QCOMPARE(field, "nicht verbunden");
        // The window limit is left without a value, unlike the text fields above, which say that
        // there is no connection.
        QCOMPARE(view.fields.window_min, std::nullopt);
        for (const char *name : {"start", "ziel", "zz1", "zz2", "signal start", "signal ziel", "signal zz1",
                                    "signal zz2"})
            QCOMPARE(label(view, name).first, "nicht verbunden");
        QCOMPARE(view.sync_zz2.icon, SyncIcon::Off);
        QCOMPARE(view.signal_start.icon, SignalIcon::Off);
        QCOMPARE(view.sync_text, "not connected");
        QCOMPARE(view.sync_style, StatusStyle::Notice);
        QCOMPARE(view.clock, ClockAction::None);
    }
}

KOVRA_TEST_MAIN(TestSystemAnswer)
#include "tst_system_answer.moc"
