#pragma once
// The two live timings of the device page: the Velmor live timing and the Startwerk portal feed.
// Both publish the heat being timed, the one the intake stores the times of; every stored finish,
// intermediate and start reaches the automatic sends through the handler.

#include "mainwindow/quistor/quistor_widgets.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class KovraWebservices;
class QComboBox;
class QLabel;
class QThreadPool;
class StartwerkLivetiming;
class SwltWebservices;
class VelmorLivetiming;
struct Heat;
struct WindowServices;

struct LivetimingPages
{
    StartwerkWidgets startwerk;
    VelmorWidgets velmor;
    // The event box of the System tab, read while no heat is timed.
    const QComboBox &chosen_event;
    // The status bar's live-timing label, hidden until a connect.
    QLabel &statusbar_livetiming_widget;
};

struct LivetimingClients
{
    std::shared_ptr<KovraWebservices> webservices;
    QThreadPool &pool;
    std::shared_ptr<SwltWebservices> swlt;
    QThreadPool &swlt_pool;
};

class LivetimingHandler : public QObject
{
    Q_OBJECT

public:
    // `runners_on_course` gives the starter ids the device page marks as on course.
    LivetimingHandler(QObject *parent, const WindowServices &services, const LivetimingPages &pages,
                      const LivetimingClients &clients, const Heat &heat,
                      std::function<QList<int>()> runners_on_course);

    VelmorLivetiming &velmor() const { return *m_velmor; }
    StartwerkLivetiming &startwerk() const { return *m_startwerk; }

    // The device page stored a finish or intermediate time (`record` is the device event): the
    // portal gets the run's times, then the Velmor service the runner.
    void livetiming_event_stored(const QVariantMap &record);
    // The first on-course answer after a start: the portal's times, then every runner on course.
    void livetiming_runners_on_course(const QStringList &short_names);

private:
    VelmorLivetiming *m_velmor;
    StartwerkLivetiming *m_startwerk;
};
