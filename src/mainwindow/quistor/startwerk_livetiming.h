#pragma once
// The Startwerk portal feed of the device page (tab "Startwerk LiveTiming"): login, portal race,
// the upload steps and the run times by hand and after every impulse. Its calls run on the
// portal's own one-thread pool, so uploads reach the portal in the order started; the window owns
// the client and the pool.

#include "mainwindow/quistor/quistor_widgets.h"
#include "mainwindow/window_services.h"
#include "results/swlt.h"

#include <QList>
#include <QObject>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QThreadPool;
struct Heat;

class StartwerkLivetiming : public QObject
{
    Q_OBJECT

public:
    // `chosen_event` is the event box of the System tab, whose login the tab takes while no heat
    // is timed; `runners_on_course` gives the starter ids the device page marks as on course.
    StartwerkLivetiming(QObject *parent, const WindowServices &services, const StartwerkWidgets &widgets,
                        const QComboBox &chosen_event, std::shared_ptr<SwltWebservices> client, QThreadPool &pool,
                        const Heat &heat, std::function<QList<int>()> runners_on_course);

    const SwltAutoSendReport &swlt_auto_send() const { return m_auto_send; }

    // The Startwerk tab is opened: without a login of its own it takes the one of the heat's
    // event, or of the chosen event while no heat is timed.
    void swlt_tab_show();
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
    // A portal job whose error goes to the error box.
    void start_swlt(const char *name, std::function<QVariant(SwltWebservices &)> fn, ResultSlot on_result);
    // The slot of an upload by hand: debug pane, reply box and, after an upload step, the icons.
    ResultSlot swlt_reply_slot(bool with_status_icons);
    bool swlt_check_rennen() const;
    bool swlt_check_race(bool with_run) const;
    // The time file of the current run for an upload by hand; nothing when there are no rows and
    // the user keeps it back.
    std::optional<QString> swlt_zeiten_datei() const;
    // The outcome of an automatic upload: the state line on the tab, a box for the first failure.
    void swlt_auto_send_succeeded(const QVariant &result);
    void swlt_auto_send_failed(const QString &text);
    void swlt_show_auto_send_state();

    WindowServices m_services;
    const StartwerkWidgets m_widgets;
    const QComboBox &m_chosen_event;
    std::shared_ptr<SwltWebservices> m_client;
    QThreadPool &m_pool;
    const Heat &m_heat;
    std::function<QList<int>()> m_runners_on_course;
    SwltAutoSendReport m_auto_send;
};
