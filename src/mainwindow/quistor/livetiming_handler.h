#pragma once
// The two live timings of the device page: the Velmor live timing (tab "Velmor Livetiming",
// methods vlt_) and the Startwerk portal feed (tab "Startwerk LiveTiming", methods swlt_). Both
// publish the heat being timed, the one the intake stores the times of; the event intake hands
// every stored finish, intermediate and start to the automatic sends.
//
// Velmor calls run on the application pool and may overlap; portal calls run on the portal's
// own one-thread pool, so uploads reach the portal in the order started. The window owns both
// clients and the portal pool; the handler only keeps references.

#include "mainwindow/window_services.h"
#include "results/swlt.h"
#include "timing/heat.h"

#include <QObject>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class KovraWebservices;
class QButtonGroup;
class QLabel;
class QThreadPool;
struct Ui_PageQuistor;

struct LivetimingPages
{
    Ui_PageQuistor &quistor;
    // The radio buttons of the portal's time mode.
    QButtonGroup &swlt_typ_zeiten;
    // The status bar's live-timing label, hidden until a connect.
    QLabel &statusbar_livetiming_widget;
};

// What the handler needs of the device page.
struct LivetimingDevice
{
    // The heat being timed, whatever the selection boxes show meanwhile.
    std::function<Heat()> heat;
    // The starter ids the device page marks as on course.
    std::function<QList<int>()> runners_on_course;
};

struct LivetimingClients
{
    std::shared_ptr<KovraWebservices> webservices;
    QThreadPool &pool;
    std::shared_ptr<SwltWebservices> swlt;
    QThreadPool &swlt_pool;
};

struct LivetimingState
{
    // The service's id of the connected race; none while not connected (also after a restart).
    std::optional<qint64> vlt_race_id;
    SwltAutoSendReport swlt_auto_send;
};

class LivetimingHandler : public QObject
{
    Q_OBJECT

public:
    LivetimingHandler(QObject *parent, const WindowServices &services, const LivetimingPages &pages,
                      LivetimingClients clients, LivetimingDevice device);

    const LivetimingState &state() const { return m_state; }

    // Velmor live timing. Connecting again while connected sends the new info text.
    void vlt_connect();
    // The whole list of the device page's race up to its current run.
    void vlt_send_times();
    // One runner after an impulse: `data` is a device event or {"n": bib}; sends nothing unless
    // connected and the bib names exactly one starter of the race. The outcome is only logged.
    void vlt_send_laufzeit(const QVariantMap &data);
    void vlt_disconnect();
    // Another race is timed now; a change of the run keeps the connection.
    void vlt_disconnect_if_connected();
    void vlt_delete();
    // The reply to the connect of `wettkampf_id`: a race id above 0 connects, anything else is ignored.
    void vlt_connected(const QVariant &result, int wettkampf_id);
    void vlt_show_success(const QVariant &result);
    void vlt_disconnected();
    void vlt_deleted();
    // The device page stored a finish or intermediate time (`record` is the device event): the
    // portal gets the run's times, then the Velmor service the runner.
    void livetiming_event_stored(const QVariantMap &record);
    // The first on-course answer after a start: the portal's times, then every runner on course.
    void livetiming_runners_on_course(const QStringList &short_names);
    // The Velmor tab is opened: its status line shows whether it is connected.
    void vlt_tab_show();

    // Startwerk portal.
    void swlt_login();
    void swlt_process_login_response();
    void swlt_auswahl_rennen();
    void swlt_update_status_icons();
    void swlt_start_livetiming();
    void swlt_send_klassen();
    void swlt_send_teilnehmer();
    void swlt_send_startliste();
    void swlt_send_laufzeiten(bool show_result);
    // After every stored finish, intermediate and start: only once the portal race is chosen,
    // a heat is timed and every upload step is done.
    void swlt_auto_send_laufzeiten();
    void swlt_send_infotext();
    void swlt_get_teilnehmer();
    void swlt_response_display(const QVariant &result);
    void swlt_show_send_file_response(const QVariant &result);

private:
    using ResultSlot = std::function<void(const QVariant &)>;
    // Runs `fn` as a worker; `on_result` and `on_error` run in the GUI thread unless the window
    // is closing. Without `on_error` the error is only logged (by the worker).
    void start(QThreadPool &pool, const char *name, std::function<QVariant()> fn, ResultSlot on_result,
               std::function<void(const QString &)> on_error);
    void start_vlt(const char *name, std::function<QVariant()> fn, ResultSlot on_result);
    // A portal job whose error goes to the error box.
    void start_swlt(const char *name, std::function<QVariant(SwltWebservices &)> fn, ResultSlot on_result);
    void set_vlt_status(const QString &status, const QString &style, const QString &text);
    // The slot of an upload by hand: debug pane, reply box and, after an upload step, the icons.
    ResultSlot swlt_reply_slot(bool with_status_icons);
    bool swlt_check_rennen() const;
    bool swlt_check_race(bool with_run) const;
    // The time file of the current run; nothing when there are no rows and the user keeps it back.
    std::optional<QString> swlt_zeiten_datei(bool ask_when_empty) const;
    // The outcome of an automatic upload: the state line on the tab, a box for the first failure.
    void swlt_auto_send_succeeded(const QVariant &result);
    void swlt_auto_send_failed(const QString &text);
    void swlt_show_auto_send_state();

    WindowServices m_services;
    LivetimingPages m_pages;
    LivetimingClients m_clients;
    LivetimingDevice m_device;
    LivetimingState m_state;
};
