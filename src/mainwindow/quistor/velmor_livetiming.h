#pragma once
// The Velmor live timing of the device page (tab "Velmor Livetiming"): connecting the race being
// timed, sending its list or one runner after an impulse, disconnecting and deleting it. Its calls
// run on the application pool and may overlap; the window owns the client.

#include "mainwindow/quistor/quistor_widgets.h"
#include "mainwindow/window_services.h"

#include <QObject>
#include <QVariant>

#include <memory>
#include <optional>

class KovraWebservices;
class QLabel;
class QThreadPool;
struct Heat;

class VelmorLivetiming : public QObject
{
    Q_OBJECT

public:
    // `statusbar_label` is the status bar's live-timing label, hidden until a connect.
    VelmorLivetiming(QObject *parent, const WindowServices &services, const VelmorWidgets &widgets,
                     QLabel &statusbar_label, std::shared_ptr<KovraWebservices> client, QThreadPool &pool,
                     const Heat &heat);

    // The service's id of the connected race; none while not connected (also after a restart).
    const std::optional<qint64> &vlt_race_id() const { return m_race_id; }

    // Connecting again while connected sends the new info text.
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
    // The Velmor tab is opened: its status line shows whether it is connected.
    void vlt_tab_show();

private:
    // A call whose error goes to the error box.
    void start_vlt(const char *name, std::function<QVariant()> fn, std::function<void(const QVariant &)> on_result);
    void set_vlt_status(const QString &status, const QString &style, const QString &text);

    WindowServices m_services;
    const VelmorWidgets m_widgets;
    QLabel &m_statusbar_label;
    std::shared_ptr<KovraWebservices> m_client;
    QThreadPool &m_pool;
    const Heat &m_heat;
    std::optional<qint64> m_race_id;
};
