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
    connect(m_timer, &QTimer::timeout, this, guarded("quistor_store_retry", [this] { emit retry(); }));
}

QString StorageAlarm::label_text(const KovraDatabaseException &error)
{
    const bool full = (error.sqlite_code & 0xff) == SQLITE_FULL;
    return ::tr("Zeiten werden nicht gespeichert: ") + (full ? ::tr("Datenträger voll") : error.message);
}

void StorageAlarm::refused(const KovraDatabaseException &error)
{
    const QString text = label_text(error);
    m_statusbar.statusbar_update_storage(text);
    if (!m_timer->isActive())
        m_seams.start_timer(*m_timer, retry_interval_ms);
    if (m_raised)
        return;
    m_raised = true;
    qCritical().noquote() << text;
    m_boxes.show_error_message(
        text + QStringLiteral(".\n\n")
        + ::tr("Das Programm behält die ankommenden Zeiten im Speicher und speichert sie in ihrer Reihenfolge, sobald "
               "die Datenbank sie wieder annimmt; danach ruft es alle Zeitstempel der Anlage ab.\n"
               "Bitte Platz auf dem Datenträger schaffen und das Programm nicht beenden."));
}

void StorageAlarm::cleared()
{
    if (!m_raised)
        return;
    m_raised = false;
    m_timer->stop();
    m_statusbar.statusbar_update_storage(std::nullopt);
    qInfo("Die Datenbank nimmt die Zeiten wieder an");
}
