/*
 * Turns refusals of the database into retries and, once they last or have another cause than a
 * lock, into a red label and an error box. A failure enters through refused(), which either waits
 * quietly or raises the alarm; one timer then emits retry() until cleared() stops it, so the
 * outcome of each try has to come back through one of these two. Label and box take their wording
 * from cause_of(), so they name the same reason. m_raised, m_moved_file, m_busy_retries and the
 * timer's interval carry the state between calls.
 */
#include "mainwindow/quistor/storage_alarm.h"

#include "core/helper.h"
#include "ui/shell/guarded.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/windowseams.h"
#include "ui/statusbar.h"

#include <QTimer>

#include <sqlite3.h>

StorageAlarm::StorageAlarm(QObject *parent, StatusbarHandler &statusbar, const MessageBoxes &boxes, WindowSeams &seams,
                           QHash<QString, QTimer *> &timers)
    : QObject(parent), m_statusbar(statusbar), m_boxes(boxes), m_seams(seams), m_timer(new QTimer(this))
{
    timers.insert(QStringLiteral("quistor_store_retry"), m_timer);
    connect(m_timer, &QTimer::timeout, this, guarded("quistor_store_retry", [this] {
                // Ticks are counted, not refusals, so several stores refused within one 20 ms
                // interval use up a single quiet try.
                if (!m_raised)
                    ++m_busy_retries;
                emit retry();
            }));
}

bool StorageAlarm::is_busy(const KovraDatabaseException &error)
{
    // The low byte of an extended SQLite code is its primary code: SQLITE_BUSY_SNAPSHOT is 517,
    // and 517 & 0xff gives 5, SQLITE_BUSY.
    const int code = error.sqlite_code & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

namespace {

// What the alarm says of a refusal and what the office is asked to do about it.
struct Cause
{
    QString reason;
    QString advice;
};

Cause cause_of(const KovraDatabaseException &error)
{
    const QString stay = ::tr("Bitte das Programm nicht beenden.");
    // Its text names the file.
    if (error.sqlite_code == SQLITE_READONLY_DBMOVED)
        return {::tr("Datenbank-Datei gelöscht oder ersetzt"),
                error.message + u' '
                    + ::tr("Bitte die Datei wieder an ihren Platz legen (etwa aus dem Papierkorb) und das Programm nicht "
                           "beenden.")};
    // SQLITE_READONLY_DBMOVED is 1032 and would become 8 here, plain SQLITE_READONLY, with the
    // wrong advice; hence the full comparison before the switch.
    switch (error.sqlite_code & 0xff) {
    case SQLITE_FULL:
        return {::tr("Datenträger voll"), ::tr("Bitte Platz auf dem Datenträger schaffen und das Programm nicht beenden.")};
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return {::tr("Datenbank belegt"), ::tr("Ein anderer Vorgang hält die Datenbank fest.") + u' ' + stay};
    case SQLITE_IOERR:
        return {::tr("Lese- oder Schreibfehler des Datenträgers"),
                ::tr("Bitte den Datenträger prüfen und das Programm nicht beenden.")};
    case SQLITE_READONLY:
        return {::tr("Datenbank schreibgeschützt"),
                ::tr("Bitte den Schreibschutz der Datenbank-Datei aufheben und das Programm nicht beenden.")};
    case SQLITE_CANTOPEN:
        return {::tr("Datenbank kann nicht geöffnet werden"), stay};
    default:
        break;
    }
    // box_text() puts a full stop behind the reason, so those of the message go; a message of
    // nothing but stops ends up empty and gets the fallback text.
    QString text = error.message.trimmed();
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return {text.isEmpty() ? ::tr("Datenbank nicht erreichbar") : text, stay};
}

} // namespace

QString StorageAlarm::label_text(const KovraDatabaseException &error)
{
    return ::tr("Zeiten werden nicht gespeichert: ") + cause_of(error).reason;
}

QString StorageAlarm::box_text(const KovraDatabaseException &error)
{
    return label_text(error) + QStringLiteral(".\n\n")
           + ::tr("Das Programm behält die ankommenden Zeiten im Speicher und speichert sie in ihrer Reihenfolge, sobald "
                  "die Datenbank sie wieder annimmt; danach ruft es alle Zeitstempel der Anlage ab.")
           + QLatin1Char('\n') + cause_of(error).advice;
}

void StorageAlarm::refused(const KovraDatabaseException &error)
{
    if (!m_raised && is_busy(error) && m_busy_retries < quiet_retries) {
        // A running timer is left alone, so that a burst of refusals cannot keep pushing the next
        // tick away.
        if (!m_timer->isActive())
            m_seams.start_timer(*m_timer, busy_retry_interval_ms);
        return;
    }
    const QString text = label_text(error);
    const bool moved = error.sqlite_code == SQLITE_READONLY_DBMOVED;
    // Has to be worked out before m_moved_file is overwritten. After another cause in between, a
    // file gone again counts as new.
    const bool newly_moved = moved && !m_moved_file;
    m_moved_file = moved;
    m_statusbar.statusbar_update_storage(text);
    // The timer may still run at the 20 ms of the quiet phase, so being active is not enough to
    // leave it as it is.
    if (!m_timer->isActive() || m_timer->interval() != retry_interval_ms)
        m_seams.start_timer(*m_timer, retry_interval_ms);
    // A file gone during another outage (a full disk, say) is told once more: it asks for
    // something else to be done.
    if (m_raised && !newly_moved)
        return;
    // Set before the box opens, so that a refusal arriving meanwhile finds the alarm raised.
    m_raised = true;
    qCritical().noquote() << text;
    m_boxes.show_error_message(box_text(error));
}

void StorageAlarm::cleared()
{
    // Count and timer are reset without an alarm too, as a quiet spell uses both; the next one
    // starts again with all 150 tries.
    m_busy_retries = 0;
    m_timer->stop();
    if (!m_raised)
        return;
    m_raised = false;
    m_moved_file = false;
    m_statusbar.statusbar_update_storage(std::nullopt);
    qInfo("Die Datenbank nimmt die Zeiten wieder an");
}
