// The System tab: the device's system answer polled every 10 s, its fields, icons and the status
// bar's synchronisation label, the clock set of an unset device clock, and the F7 debug query.

#include "mainwindow/quistor/system_tab.h"

#include "core/config.h"
#include "core/constants.h"
#include "core/settings.h"
#include "core/helper.h"
#include "mainwindow/quistor/debug_box.h"
#include "mainwindow/quistor/device_calls.h"
#include "mainwindow/quistor/quistor_page.h"
#include "timing/quistor.h"
#include "ui/palettes.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/windowseams.h"
#include "ui/statusbar.h"

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int system_poll_ms = 10010;

// Off leaves the switch instead of returning, so a value outside the enum shows the off image too;
// signal_image() works the same way.
QString sync_image(QuistorSystem::SyncIcon icon)
{
    switch (icon) {
    case QuistorSystem::SyncIcon::Green:
        return QStringLiteral(":/system/clock-green-24.png");
    case QuistorSystem::SyncIcon::Red:
        return QStringLiteral(":/system/clock-red-24.png");
    case QuistorSystem::SyncIcon::Off:
        break;
    }
    return QStringLiteral(":/system/clock-off-24.png");
}

QString signal_image(QuistorSystem::SignalIcon icon)
{
    switch (icon) {
    case QuistorSystem::SignalIcon::Full:
        return QStringLiteral(":/system/signal-strength-full.png");
    case QuistorSystem::SignalIcon::Medium:
        return QStringLiteral(":/system/signal-strength-medium.png");
    case QuistorSystem::SignalIcon::Low:
        return QStringLiteral(":/system/signal-strength-low.png");
    case QuistorSystem::SignalIcon::Off:
        break;
    }
    return QStringLiteral(":/system/signal-strength-off.png");
}

void show_icon(QLabel *label, const QString &image, const QString &tip)
{
    label->setPixmap(QPixmap(image));
    // A pixmap does not tell which file it came from, so the path is kept as a property that can
    // be read back from the label.
    label->setProperty("image", image);
    label->setToolTip(tip);
    label->setStatusTip(tip);
}

} // namespace

SystemTab::SystemTab(QObject *parent, const WindowServices &services, const SystemTabWidgets &widgets,
                     DeviceCalls &device, DebugBox &debug, StatusbarHandler &statusbar, QHash<QString, QTimer *> &timers,
                     std::function<QString(const QString &version)> firmware_notice)
    : QObject(parent),
      m_services(services),
      m_widgets(widgets),
      m_device(device),
      m_debug(debug),
      m_statusbar(statusbar),
      m_timers(timers),
      m_firmware_notice(std::move(firmware_notice))
{
}

// Reads the field as the last display left it, so the value is as old as the last answer and empty
// when that display had none.
QString SystemTab::next_index() const
{
    return m_widgets.nextIndexIDXLineEdit->text();
}

QHash<QString, QString> SystemTab::quistor_station_names()
{
    QHash<QString, QString> names{{QStringLiteral("0"), ::tr("Master")},
                                  {QStringLiteral("1"), ::tr("Start")},
                                  {QStringLiteral("128"), ::tr("Ziel")}};
    // The intermediate stations are numbered in the order StationFlags::members() gives them, not
    // by their flag values; changing that order renames the stations on screen.
    int number = 1;
    for (const StationFlags::Flag flag : StationFlags::members())
        names.insert(QString::number(int(flag)), ::tr("Zwischenzeit %1").arg(number++));
    return names;
}

// Without a station it names the one of the last answer that carried a station. An unknown code
// reads "unbekannte Station" here, while the names given to the answer reader in
// quistor_system_display() show the bare code.
QString SystemTab::quistor_station_name(const std::optional<QString> &station) const
{
    return quistor_station_names().value(station.value_or(m_state.current_station), ::tr("unbekannte Station"));
}

QString SystemTab::quistor_status_style(QuistorSystem::StatusStyle style)
{
    const KovraThemeAbstract &theme = CurrentTheme::theme();
    switch (style) {
    case QuistorSystem::StatusStyle::Ok:
        return theme.STATUS_OK;
    case QuistorSystem::StatusStyle::Warn:
        return theme.STATUS_WARN;
    case QuistorSystem::StatusStyle::Notice:
        break;
    }
    return theme.STATUS_NOTICE;
}

// May be called repeatedly: while the timer runs nothing happens, and a stopped timer is found
// under its name in m_timers and started again instead of being created twice.
void SystemTab::quistor_system_poll_start()
{
    if (m_services.closing())
        return;
    QTimer *timer = m_timers.value(QStringLiteral("quistor_system"));
    if (timer && timer->isActive())
        return;
    // The first query goes out at once, as the timer's first tick comes only after a full interval
    // and the fields would stay unfilled until then.
    quistor_system_fetch_info_async();
    if (!timer) {
        timer = QuistorPage::create_timer(this, m_timers, QStringLiteral("quistor_system"),
                                          "quistor_system_fetch_info_async", m_services.closing,
                                          [this] { quistor_system_fetch_info_async(); });
    }
    m_services.seams.start_timer(*timer, system_poll_ms);
}

// Answer and failure both end in quistor_system_display(), which tells them apart by the type of
// the variant: a map is an answer, a string an error text.
void SystemTab::quistor_system_fetch_info_async()
{
    const auto display = [this](const QVariant &result, const QVariantMap &) { quistor_system_display(result); };
    m_device.start_device_call("get_system_info", [](const QuistorWebservices &c) { return c.get_system_info(); }, display,
        [this](const QString &error) { quistor_system_display(error); });
}

void SystemTab::quistor_system_display(const QVariant &result)
{
    if (m_services.closing())
        return;
    const SystemTabWidgets &ui = m_widgets;
    const bool record = result.typeId() == QMetaType::QVariantMap;
    if (record)
        m_debug.show_webservice_result_debug_info(result, "GET " + settings::get(m_services.config, settings::quistor::host) + "/system/");
    const QuistorSystem::DisplayNames names{
        [this](const QString &code) { return quistor_station_names().value(code, code); },
        [this](const QString &version) { return m_firmware_notice(version); }};
    // Both readers return the same kind of view, so a failed poll runs through the same display
    // code below and replaces the fields, icons and labels of the last good answer.
    const QuistorSystem::View view = record ? QuistorSystem::read_answer(result.toMap(), m_state.clock, names)
                                            : QuistorSystem::read_error(result.toString(), m_state.clock);

    // These values are taken over only when the view carries them; otherwise the last known ones
    // stay, so that quistor_station_name() can still name a station after a poll that brought
    // none.
    if (view.current_station)
        m_state.current_station = *view.current_station;
    if (view.channel)
        m_state.channel = *view.channel;
    if (view.loudspeaker)
        m_state.loudspeaker = *view.loudspeaker;
    if (view.stations)
        m_state.stations = *view.stations;
    if (!view.answered) {
        m_debug.debug_line(tr("Fehler: ") + view.error_text + '\n');
    }
    quistor_enable_master_only_buttons(view.master_buttons);

    const QuistorSystem::Fields &f = view.fields;
    const QList<std::pair<QLineEdit *, QString>> fields = {
        {ui.aktuelleStationLineEdit, f.station},        {ui.akkuLadezustandLineEdit, f.battery},
        {ui.kanalLineEdit, f.channel},                  {ui.uptimeLineEdit, f.uptime},
        {ui.systemSeriennummerLineEdit, f.serial_number}, {ui.systemDatumUhrzeitLineEdit, f.date_time},
        {ui.firmwareVersionLineEdit, f.firmware},       {ui.nextIndexIDXLineEdit, f.next_index},
        {ui.audioSignalLineEdit, f.audio}};
    // These fields are written on every poll, so an empty text clears an old value. The window
    // limits and the battery warning below differ: without a new value they keep what they show.
    for (const auto &[edit, text] : fields)
        edit->setText(text);
    if (f.window_min)
        ui.lineEditWindowMin->setText(*f.window_min);
    if (f.window_max)
        ui.lineEditWindowMax->setText(*f.window_max);
    if (view.battery_level)
        m_statusbar.statusbar_update_battery_warning(*view.battery_level);

    const QList<std::pair<QLabel *, QuistorSystem::SyncLabel>> syncs = {{ui.systemSyncStartLabel, view.sync_start},
                                                                        {ui.systemSyncZielLabel, view.sync_ziel},
                                                                        {ui.systemSyncZz1Label, view.sync_zz1},
                                                                        {ui.systemSyncZz2Label, view.sync_zz2}};
    for (const auto &[label, sync] : syncs)
        show_icon(label, sync_image(sync.icon), sync.tip);
    const QList<std::pair<QLabel *, QuistorSystem::SignalLabel>> signals_ = {
        {ui.systemSignalstaerkeStartLabel, view.signal_start},
        {ui.systemSignalstaerkeZielLabel, view.signal_ziel},
        {ui.systemSignalstaerkeZz1Label, view.signal_zz1},
        {ui.systemSignalstaerkeZz2Label, view.signal_zz2}};
    for (const auto &[label, signal] : signals_)
        show_icon(label, signal_image(signal.icon), signal.tip);
    m_statusbar.statusbar_sync_widget->setText(view.sync_text);
    m_statusbar.statusbar_sync_widget->setStyleSheet(quistor_status_style(view.sync_style));
    // Set after a failed query as well, so it gives the time of the last outcome, not of the last
    // good answer.
    ui.letzteAktualisierungLineEdit->setText(m_services.seams.clock().toString("HH:mm:ss"));

    // A map alone is not enough, since the reader may still report it as not answered; the
    // device's time is compared only when both hold.
    if (record && view.answered)
        compare_clocks(result.toMap());

    // Comes last, so that fields, icons and status bar show the new state before a warning box
    // opens.
    switch (view.clock) {
    case QuistorSystem::ClockAction::SetClock:
        // After setting the clock the system answer is fetched at once instead of at the next
        // tick, and that answer passes through this switch again. A failed set is not reported;
        // what happens next depends on the clock action of the following poll.
        m_device.start_device_call("system_post_set_datetime",
            [](const QuistorWebservices &c) { return c.system_post_set_datetime(); },
            [this](const QVariant &, const QVariantMap &) { quistor_system_fetch_info_async(); },
            [](const QString &) {});
        break;
    case QuistorSystem::ClockAction::ShowWarning:
        m_services.boxes.show_error_message(QuistorSystem::clock_warning());
        break;
    case QuistorSystem::ClockAction::None:
        break;
    }
}

// Runs with every good answer, but m_state.device_clock decides whether there is a line to tell.
// It lives in m_state, so it lasts from one poll to the next. A missing "r" or "dateAndTime"
// reaches it as an empty string.
void SystemTab::compare_clocks(const QVariantMap &answer)
{
    const std::optional<QString> line = m_state.device_clock.note(
        answer.value(QStringLiteral("r")).toMap().value(QStringLiteral("dateAndTime")).toString(), m_services.seams.clock());
    if (!line)
        return;
    m_services.show_status(*line);
    m_debug.debug_line(*line);
}

void SystemTab::quistor_enable_master_only_buttons(bool enabled)
{
    m_widgets.pushButtonQuistorStations->setEnabled(enabled);
    m_widgets.pushButtonQuistorSync->setEnabled(enabled);
    m_widgets.pushButtonQuistorSetClock->setEnabled(enabled);
}

// Lines the buttons up with the fields they belong to. It reads current heights and positions, so
// it has to run after the layout has placed the widgets, and again whenever they have moved.
void SystemTab::platform_adjustments()
{
    if (m_services.closing())
        return;
    const SystemTabWidgets &ui = m_widgets;
    const QList<std::pair<QWidget *, QPushButton *>> partners = {
        {ui.aktuelleStationLineEdit, ui.pushButtonQuistorWlanPassword},
        {ui.audioSignalLineEdit, ui.pushButtonQuistorAudio},
        {ui.uptimeLineEdit, ui.pushButtonQuistorReset},
        {ui.nextIndexIDXLineEdit, ui.pushButtonQuistorFullReset},
        {ui.kanalLineEdit, ui.pushButtonQuistorKanal},
        {ui.letzteAktualisierungLineEdit, ui.pushButtonQuistorReconnectWebsocket},
        {ui.systemSignalstaerkeWidget, ui.pushButtonQuistorSync},
        {ui.systemSignalstaerkeZzWidget, ui.pushButtonQuistorStations}};
    // One line edit sets the height for all the buttons, also for those beside the two signal
    // strength widgets, whose own height may differ.
    const int height = ui.aktuelleStationLineEdit->height();
    for (const auto &[partner, button] : partners) {
        button->setFixedHeight(height);
        // The partners sit in the neighbouring form, so both go through screen coordinates.
        const int top = ui.widgetTabSystemButtons->mapFromGlobal(partner->mapToGlobal(QPoint(0, 0))).y();
        // move() counts from the button's parent, so the screen position is converted first: a
        // field at screen height 400 with the button area starting at 250 gives 150. The
        // horizontal position stays.
        button->move(button->x(), top);
    }
}

// The answer goes to the debug pane only; neither m_state nor the fields of the tab change.
void SystemTab::quistor_get_runing_partition()
{
    m_device.start_device_call("system_get_running_partition",
        [](const QuistorWebservices &c) { return c.system_get_running_partition(); },
        [this](const QVariant &result, const QVariantMap &) {
            m_debug.show_webservice_result_debug_info(result, "GET /system/?action=get_running_partition");
        });
}
