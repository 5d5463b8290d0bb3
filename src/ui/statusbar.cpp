/*
 * Creates the labels of the status bar and keeps them current, partly from its own timers and
 * partly from calls by its owner. The constructor measures and styles the labels, adds them to the
 * bar and then starts three named timers, whose slots also run once at once. Updates of the
 * websocket label meet in show_websocket, where a stored failure overrides text and colour. The
 * closing callback holds back timer ticks, the answer of the WLAN probe and the device_active
 * signal.
 */
#include "ui/statusbar.h"

#include "core/config.h"
#include "core/helper.h"
#include "timing/websockets.h"
#include "ui/palettes.h"
#include "ui/shell/guarded.h"
#include "ui/wirelesslan.h"

#include <QLabel>
#include <QMetaEnum>
#include <QStatusBar>
#include <QThreadPool>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>

namespace {

// The label has no parent yet; the status bar takes ownership when the constructor adds it.
QLabel *panel_label(const QString &text, bool filled)
{
    auto *label = new QLabel(text);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setLineWidth(2);
    label->setAutoFillBackground(filled);
    return label;
}

const KovraThemeAbstract &theme()
{
    // Asked for at each use and not kept, so an update takes its styles from the theme that is
    // current then.
    return CurrentTheme::theme();
}

} // namespace

// Inside a QObject a bare tr would mean QObject::tr; the leading :: picks the global function.
StatusbarHandler::StatusbarHandler(const StatusbarServices &services, QObject *parent)
    : QObject(parent),
      statusbar_heat_widget(panel_label(QString(), false)),
      statusbar_livetiming_widget(panel_label(::tr("Livetiming: ") + ::tr("inaktiv"), true)),
      statusbar_websocket_widget(panel_label(::tr("Websocket: ") + ::tr("not connected"), true)),
      statusbar_sync_widget(panel_label(QStringLiteral("not connected"), true)),
      statusbar_wlan_widget(panel_label(QString(), true)),
      statusbar_threads_widget(panel_label(QString(), false)),
      statusbar_size_widget(panel_label(QString(), false)),
      statusbar_date_time_widget(panel_label(QString(), false)),
      statusbar_battery_widget(panel_label(::tr("Master Batterie: "), true)),
      m_services(services)
{
    QStatusBar &bar = m_services.status_bar;
    statusbar_livetiming_widget->hide();
    statusbar_websocket_widget->setStyleSheet(theme().STATUS_WARN);
    // A label of fixed size changes its text without laying out the window; the link's state
    // changes it all day long.
    const QString shown = statusbar_websocket_widget->text();
    // A sample with a three-digit age sets the reserved width. It covers the 999.0 that stands for
    // no sign of life; the real text is put back after measuring.
    statusbar_websocket_widget->setText(::tr("Websocket: ") + ::tr("inaktiv (") + QStringLiteral("999.9s) "));
    m_websocket_width = statusbar_websocket_widget->sizeHint().width();
    statusbar_websocket_widget->setText(shown);
    statusbar_websocket_widget->setFixedSize(m_websocket_width, statusbar_websocket_widget->sizeHint().height());
    // The clock changes its text every second: at a fixed size it never lays the window out.
    statusbar_date_time_widget->setText(QStringLiteral("88.88.8888  88:88:88"));
    // The sample has the same layout as the format used in statusbar_update_date_time, so the real
    // time fits.
    statusbar_date_time_widget->setFixedSize(statusbar_date_time_widget->sizeHint());
    statusbar_sync_widget->setStyleSheet(theme().STATUS_NOTICE);
    statusbar_battery_widget->setStyleSheet(theme().STATUS_NOTICE);
    statusbar_battery_widget->hide();
    statusbar_threads_widget->setVisible(m_services.config.debug_mode());
    statusbar_update_heat(QString());
    // The order of this list is the order of the labels from left to right.
    for (QLabel *label : {statusbar_heat_widget, statusbar_livetiming_widget, statusbar_websocket_widget, statusbar_sync_widget,
                          statusbar_wlan_widget, statusbar_threads_widget, statusbar_size_widget})
        bar.addPermanentWidget(label);
    // Takes the free space at the left and gives way to temporary messages.
    bar.addWidget(new QLabel, 1);
    bar.addPermanentWidget(statusbar_date_time_widget);
    bar.addPermanentWidget(statusbar_battery_widget);

    // The slot runs within this call, so `seams.commands` must already be set: the WLAN update
    // dereferences it.
    start_named_timer(QStringLiteral("wlan_display"), 5005, &StatusbarHandler::statusbar_update_wlan);
    start_named_timer(QStringLiteral("threads_display"), 501, &StatusbarHandler::statusbar_update_threads);
    start_named_timer(QStringLiteral("clocktime_display"), 1000, &StatusbarHandler::statusbar_update_date_time);
}

// The handler owns the timer as its parent, while the map merely refers to it. Names must be
// unique: a second timer of the same name would replace the entry, and the first would run on out
// of the map's reach.
void StatusbarHandler::start_named_timer(const QString &name, int interval_ms, void (StatusbarHandler::*slot)())
{
    auto *timer = new QTimer(this);
    m_services.timers.insert(name, timer);
    // Closing is asked at each tick, so a timer that still fires while the window closes does
    // nothing.
    connect(timer, &QTimer::timeout, this, guarded("statusbar timer", [this, slot] {
                if (!m_services.closing())
                    (this->*slot)();
            }));
    (this->*slot)();
    // The slot has already run once, so the label is filled without waiting for the first
    // interval, which is 5005 ms for the WLAN.
    m_services.seams.start_timer(*timer, interval_ms);
}

void StatusbarHandler::statusbar_update_date_time()
{
    statusbar_date_time_widget->setText(m_services.seams.clock().toString(QStringLiteral("dd.MM.yyyy  HH:mm:ss")));
}

void StatusbarHandler::statusbar_update_wlan()
{
    // One probe at a time: a tick that comes while the last probe is still unanswered is skipped.
    if (m_wlan_probe_running)
        return;
    // Set before the probe starts, so that an answer given at once still clears it. Each probe
    // must end in a call of `show`, or the flag stays set and the label is never updated again.
    m_wlan_probe_running = true;
    const auto show = [this](const QString &name) {
        // Cleared ahead of the closing test, so the early return does not leave it set.
        m_wlan_probe_running = false;
        if (m_services.closing())
            return;
        statusbar_wlan_widget->setText(::tr("WLAN: ") + name + QLatin1Char(' '));
        // Case matters here. A name with both "Quistor" and "Master" gets the OK style, one with
        // "Quistor" alone the notice style, and other names the default.
        if (name.contains(QLatin1String("Quistor")))
            statusbar_wlan_widget->setStyleSheet(name.contains(QLatin1String("Master")) ? theme().STATUS_OK
                                                                                      : theme().STATUS_NOTICE);
        else
            statusbar_wlan_widget->setStyleSheet(theme().STATUS_DEFAULT);
    };
    WirelessLan::get_current_ssid(*m_services.seams.commands, this, m_wlan_probe_log, show,
                                  WirelessLan::current_system(), m_services.seams.tool_dirs);
}

double StatusbarHandler::activity_age() const
{
    // Milliseconds become seconds since the epoch, the scale on which the stored moments are
    // compared.
    const double now = m_services.seams.clock().toMSecsSinceEpoch() / 1000.0;
    const auto age = [now](const std::optional<double> &moment) { return moment ? now - *moment : 999.0; };
    // The smaller age belongs to the newer sign of life: a frame 12 s ago and a pong 3.5 s ago
    // give 3.5. With neither, the result is 999.0, which counts as inactive.
    return std::min(age(m_services.websockets.quistor_last_websocket_received),
                    age(m_services.websockets.quistor_last_pong));
}

void StatusbarHandler::statusbar_update_websocket_state(std::optional<QAbstractSocket::SocketState> state)
{
    KovraWebsockets &websockets = m_services.websockets;
    if (!state) {
        state = websockets.websocket_client->state();
        // An answer to this heartbeat step arrives later through the event loop, so the age read
        // below still rests on earlier traffic.
        websockets.quistor_websocket_do_ping();
    }
    const QString text = ::tr("Websocket: ") + KovraWebsockets::get_statename(*state) + QLatin1Char(' ');
    if (*state == QAbstractSocket::ConnectedState) {
        const double age = activity_age();
        // The limit itself is outside: 9.9 s is active, while 10.0 s is shown as inactive although
        // the socket is still connected.
        if (age < active_seconds) {
            show_websocket(text, theme().STATUS_OK);
            // Held back while closing, so that listeners do not start new requests to the device.
            if (!m_services.closing())
                emit device_active();
        } else {
            show_websocket(::tr("Websocket: ") + ::tr("inaktiv (") + QString::number(age, 'f', 1) + QStringLiteral("s) "),
                           theme().STATUS_NOTICE);
        }
    } else if (*state == QAbstractSocket::ConnectingState) {
        show_websocket(text, theme().STATUS_NOTICE);
    } else {
        // States such as unconnected, host look-up and closing end here.
        show_websocket(text, theme().STATUS_WARN);
    }
}

void StatusbarHandler::statusbar_update_websocket_error(QAbstractSocket::SocketError error)
{
    // Shows the enumerator's name, for example "ConnectionRefusedError"; a value without an
    // enumerator leaves the name empty.
    show_websocket(::tr("Websocket: ")
                       + QString::fromLatin1(QMetaEnum::fromType<QAbstractSocket::SocketError>().valueToKey(error)),
                   theme().STATUS_WARN);
}

void StatusbarHandler::statusbar_update_websocket_received()
{
    // Something just received proves the link alive, so neither the socket's state nor the age is
    // consulted.
    show_websocket(::tr("Websocket: ") + ::tr("connected "), theme().STATUS_OK);
}

void StatusbarHandler::statusbar_update_storage(const std::optional<QString> &failure)
{
    m_storage_failure = failure;
    // Redraws at once, both when a failure is set and when it is cleared. Passing the state
    // explicitly avoids an extra heartbeat step, but a connected and active link still emits
    // device_active from here.
    statusbar_update_websocket_state(m_services.websockets.websocket_client->state());
}

void StatusbarHandler::show_websocket(const QString &text, const QString &style)
{
    // A lost time matters more than the state of the link.
    statusbar_websocket_widget->setText(m_storage_failure ? *m_storage_failure : text);
    // A long failure text widens the label; the next text that fits brings it back to the reserved
    // width.
    const int width = std::max(m_websocket_width, statusbar_websocket_widget->sizeHint().width());
    // A fixed width sets minimum and maximum alike, so the minimum tells the current one. Leaving
    // an equal width alone spares a new layout.
    if (statusbar_websocket_widget->minimumWidth() != width)
        statusbar_websocket_widget->setFixedWidth(width);
    // Every message of the device comes here: a style sheet set again, even the same, polishes
    // the label anew.
    const QString &sheet = m_storage_failure ? theme().STATUS_WARN : style;
    if (statusbar_websocket_widget->styleSheet() != sheet)
        statusbar_websocket_widget->setStyleSheet(sheet);
}

void StatusbarHandler::statusbar_update_heat(const QString &heat, const QString &earlier)
{
    QString none = ::tr("kein Lauf gewählt");
    // `earlier` matters only without a current heat: "" with "12" gives "kein Lauf gewählt
    // (zuletzt: 12)" when untranslated, while a given heat is shown alone.
    if (!earlier.isEmpty())
        none += ::tr(" (zuletzt: %1)").arg(earlier);
    statusbar_heat_widget->setText(::tr("Zeitnahme: ") + (heat.isEmpty() ? none : heat) + QLatin1Char(' '));
}

void StatusbarHandler::statusbar_update_threads()
{
    statusbar_threads_widget->setText(::tr("Threads: ") + QString::number(m_services.threadpool.activeThreadCount())
                                      + QStringLiteral(" / ") + QString::number(m_services.threadpool.maxThreadCount()));
    // Applied at each tick, so a change of theme reaches this label with the next one.
    statusbar_threads_widget->setPalette(theme().get_palette());
    statusbar_threads_widget->update();
}

void StatusbarHandler::statusbar_update_size_label(QSize size)
{
    statusbar_size_widget->setText(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()));
}

void StatusbarHandler::statusbar_update_battery_warning(int level)
{
    // The text is set for every level, even when the label ends up hidden.
    statusbar_battery_widget->setText(m_services.station_name() + QLatin1Char(' ') + ::tr("Batterie: ")
                                      + QString::number(level) + QLatin1Char('%'));
    // The tests run from the lowest limit up: 9 warns, 10 to 19 give a notice, and from 20 the
    // label disappears.
    if (level < 10) {
        statusbar_battery_widget->show();
        statusbar_battery_widget->setStyleSheet(theme().STATUS_WARN);
    } else if (level < 20) {
        statusbar_battery_widget->show();
        statusbar_battery_widget->setStyleSheet(theme().STATUS_NOTICE);
    } else {
        statusbar_battery_widget->hide();
        statusbar_battery_widget->setStyleSheet(theme().STATUS_OK);
    }
}
