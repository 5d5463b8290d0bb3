#pragma once
// What the race office sees while the database refuses the device's times (a full disk, say):
// the websocket label turns red with the reason, one error box says what to do, and a timer asks
// for another try every few seconds. The intake keeps the refused impulses meanwhile; the group
// clears the alarm at the first store that succeeds again. A database busy with a worker's store
// is tried again at once and quietly, many times a second; only a busy spell of seconds raises
// the alarm.

#include "core/exceptions.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class MessageBoxes;
class QTimer;
class StatusbarHandler;
struct WindowSeams;

class StorageAlarm : public QObject
{
    Q_OBJECT

public:
    static constexpr int retry_interval_ms = 5000;
    // While the database is busy: the quiet tries, and how many before the alarm shows (3 s). A
    // time kept for a worker's store goes in a few milliseconds after the store lets the lock go.
    static constexpr int busy_retry_interval_ms = 20;
    static constexpr int quiet_retries = 150;

    // The retry timer joins the window's named timers, so closing stops it.
    StorageAlarm(QObject *parent, StatusbarHandler &statusbar, const MessageBoxes &boxes, WindowSeams &seams,
                 QHash<QString, QTimer *> &timers);

    bool raised() const { return m_raised; }
    // Raised, and the last refusal was that of a database file deleted or replaced.
    bool raised_for_moved_file() const { return m_raised && m_moved_file; }
    // Busy or locked: another connection writes.
    static bool is_busy(const KovraDatabaseException &error);
    // "Zeiten werden nicht gespeichert: " and the cause ("Datenträger voll", "Datenbank belegt",
    // ...; the database's text for another cause, never nothing).
    static QString label_text(const KovraDatabaseException &error);
    // The box: the label's text and what to do about that cause.
    static QString box_text(const KovraDatabaseException &error);

    // A store of the device's times failed: red label, the box once per outage (and once more
    // when the file is gone meanwhile), retries; a busy database is first tried again quietly.
    void refused(const KovraDatabaseException &error);
    // The database takes the times again: the label shows the link again, the retries end.
    void cleared();

signals:
    // Time to try the refused store again.
    void retry();

private:
    StatusbarHandler &m_statusbar;
    const MessageBoxes &m_boxes;
    WindowSeams &m_seams;
    QTimer *m_timer;
    bool m_raised = false;
    // The last refusal was that of a database file deleted or replaced.
    bool m_moved_file = false;
    // The quiet tries of a busy database so far.
    int m_busy_retries = 0;
};
