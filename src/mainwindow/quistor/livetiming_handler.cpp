/*
 * Passes the times of the heat on to two live timings, which are created as children of the
 * handler and so are destroyed with it. The portal's send takes no argument, while the Velmor send
 * gets a record.
 */
#include "mainwindow/quistor/livetiming_handler.h"

#include "mainwindow/quistor/startwerk_livetiming.h"
#include "mainwindow/quistor/velmor_livetiming.h"

LivetimingHandler::LivetimingHandler(QObject *parent, const WindowServices &services, const LivetimingPages &pages,
                                     const LivetimingClients &clients, const Heat &heat,
                                     std::function<QList<int>()> runners_on_course)
    : QObject(parent),
      m_velmor(new VelmorLivetiming(this, services, pages.velmor, pages.statusbar_livetiming_widget,
                                    clients.webservices, clients.pool, heat)),
      m_startwerk(new StartwerkLivetiming(this, services, pages.startwerk, pages.chosen_event, clients.swlt,
                                          clients.swlt_pool, heat, std::move(runners_on_course)))
{
}

void LivetimingHandler::livetiming_event_stored(const QVariantMap &record)
{
    m_startwerk->swlt_auto_send_laufzeiten();
    m_velmor->vlt_send_laufzeit(record);
}

void LivetimingHandler::livetiming_runners_on_course(const QStringList &short_names)
{
    m_startwerk->swlt_auto_send_laufzeiten();
    // Each name is wrapped in a map holding the key "n" alone, so vlt_send_laufzeit must cope with
    // a record without further fields.
    for (const QString &short_name : short_names)
        m_velmor->vlt_send_laufzeit({{QStringLiteral("n"), short_name}});
}
