#pragma once
// Device events reaching the heat being timed: websocket messages, the fetch of all events (by
// hand, after every reconnect and after an outage of the database), the starts of the on-course
// poll, hand times, the simulator keys and the re-send of stamps; and the race office's changes
// of the times. Every write of the timing tables is stored by the intake's writer off the
// window's thread; what the database refuses is kept in order and stored once it takes the times
// again, while the storage alarm shows. A database file deleted or replaced while the program
// runs raises the alarm within a few seconds.

#include "core/dataframe.h"
#include "mainwindow/window_services.h"
#include "timing/intake.h"
#include "timing/stamps_without_start.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class DebugBox;
class DeviceCalls;
class IntakeWriter;
class KovraWebsockets;
class QStatusBar;
class QTimer;
class StatusbarHandler;
class StorageAlarm;
class TimingResults;
struct Heat;

// The parts of the window frame the intake works with.
struct IntakeFrame
{
    QStatusBar &status_bar;
    // The status bar's labels; the storage alarm turns the websocket label red.
    StatusbarHandler &statusbar;
    // The window's named timers; closing the window stops them.
    QHash<QString, QTimer *> &timers;
    // "start", "stop" or "intermediate".
    std::function<void(const QString &sound)> play_sound;
    // Device minus computer time in milliseconds, as the device's system answers tell.
    std::function<qint64()> device_offset_ms;
};

class Intake : public QObject
{
    Q_OBJECT

public:
    Intake(QObject *parent, const WindowServices &services, const Heat &heat, DeviceCalls &device, DebugBox &debug,
           TimingResults &results, KovraWebsockets &websockets, const IntakeFrame &frame);

    // The first step of closing: the websocket is closed, its frames no longer reach the window,
    // and the writer stores what was handed to it and tries once more what the database refused.
    // Nothing is written afterwards; `writer_drained` tells when the writer has let go of the file.
    void quistor_websocket_shutdown();
    bool writer_drained(int timeout_ms = 0);

    void quistor_message_received(const QString &message);
    void quistor_timing_fetch_raw_results_async(bool show_confirmation = false);
    // Stores the device's list of all events; `stored` follows once they are stored. When they
    // cannot be, the error box says why.
    void quistor_timing_raw_results_save(const QVariant &result,
                                         const std::function<void(const FetchedEvents &)> &stored = {});
    // How many events a fetch stored and how many of them the heat took.
    static QString fetch_summary(const FetchedEvents &fetched);
    // After every reconnect, and after the database takes the times again: the device's events
    // are fetched and merged without a box; a failure shows in the status bar and in one box.
    void quistor_timing_fetch_missing();
    // Runners the device's poll no longer has on course: one whose row is still on course a moment
    // later got no finish impulse (a silent link), so the device's events are fetched and merged.
    void runners_left_course(const QStringList &indexes);
    // The retry while the database refuses the times: what is kept is stored again.
    void quistor_timing_store_kept();
    // The starts of an on-course answer (`times` of the device's answer).
    void take_starts(const QVariantList &times);
    // Hands a write of the device's times to the writer; a refusal raises the storage alarm.
    // `then` runs once the write (and all handed over before it) is done or refused.
    void store_or_alarm(const std::function<void()> &write, const std::function<void()> &then = {});
    // Rows chosen from an event-log backup into the timing log, merged into the heat with the day
    // `datum`, in one transaction on the writer: the window never waits for the merge. `done` gets
    // the rows written, or the German reason nothing was.
    struct BackupStored
    {
        int imported = 0;
        QString error;
    };
    void store_backup_rows(const DataFrame &rows, const QString &datum, const std::function<void(const BackupStored &)> &done);
    // Hands a change of the times to the writer, after the impulses and changes before it; it
    // shows done once stored, and a refusal that passes keeps it, as the impulses are kept.
    void store_change(const TimesChange &change);
    void quistor_timing_manual_start();
    void quistor_timing_manual_stop();
    void quistor_timing_mock_start();
    void quistor_timing_mock_stop();
    void quistor_timing_resend_events();

signals:
    // A finish or intermediate of the heat was stored (live, or by the merge of a fetch): the
    // live-timing feeds send it.
    void timing_event_stored(const QVariantMap &record);
    // An impulse of the websocket was handled: the start queue and runners on course follow.
    void impulse_taken();

private:
    // What the writer made of a fetch's answer.
    struct FetchStored
    {
        FetchedEvents fetched;
        // The answer holds no list of events: why, in German.
        QString malformed;
        std::optional<KovraDatabaseException> refused;
        // What was kept, stored after the events.
        EventIntake::Outcome kept;
    };
    // Stores the events of a fetch's answer and then what is kept; `done` gets what became of it.
    void store_fetch(const QVariant &result, const std::function<void(const FetchStored &)> &done);
    // Shows what became of stored impulses and raises or clears the storage alarm; the end of an
    // outage fetches the device's events unless a fetch just succeeded.
    void intake_outcome(const EventIntake::Outcome &outcome, bool fetch_on_recovery = true);
    // A fetch's events were stored, and what was kept after them: the alarm and the retries end.
    void storage_works_again(const EventIntake::Outcome &kept);
    // The fetch `number` of all events ended: stored, or its failure shown.
    void fetched_missing(const QVariant &result, int number);
    void fetch_missing_failed(const QString &text, int number);
    // What fetch `number` made of the stamps that had found no row: sent on, or told.
    void settle_stamps_without_start(int number);
    void manual_time(const QString &type, const QString &message);
    // Looks on the writer whether the runners that left the course meanwhile got their finish.
    void check_left_course();

    WindowServices m_services;
    const Heat &m_heat;
    DeviceCalls &m_device;
    DebugBox &m_debug;
    TimingResults &m_results;
    KovraWebsockets &m_websockets;
    IntakeFrame m_frame;
    IntakeWriter *m_writer;
    // What the writer keeps, as its last answer told.
    qsizetype m_kept = 0;
    StorageAlarm *m_alarm;
    // The box about a failed automatic fetch was shown; again only after a fetch succeeded.
    bool m_fetch_failure_shown = false;
    // The device's events a busy database refused, and the fetch's number, for the next try.
    std::optional<std::pair<QVariant, int>> m_unstored_fetch;
    StampsWithoutStart m_without_start;
    // Timing indexes gone from the course whose finish is still looked for, and the timer that
    // gives their impulses time to arrive.
    QSet<QString> m_left_course;
    QTimer *m_left_course_check;
};
