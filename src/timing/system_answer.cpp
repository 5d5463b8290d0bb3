/*
 * Translates the device's system answer into a View with the texts, icons and clock action to
 * show. read_answer() wraps the JSON object in Answer, fills the fields and labels, and passes a
 * shared `unsynchronised` flag through the module labels before choosing the overall state from
 * it. A record without such an object goes to read_error(), which fills the view with "not
 * connected" texts. ClockMemory belongs to the caller and must be the same object from one answer
 * to the next, as check_clock() compares dates and limits its warning through it.
 */
#include "timing/system_answer.h"

#include "core/constants.h"
#include "core/helper.h"

#include <QDebug>
#include <QTime>

namespace QuistorSystem {

namespace {

// At or below this the module has no radio contact.
constexpr int no_contact = -999;

enum class SyncState { Synchronised, Unsynchronised, Other };

// Both spellings of each state are accepted; any other text, an empty one included, becomes Other,
// which gets the Off icon and does not mark the system as unsynchronised.
SyncState sync_state(const QString &state)
{
    if (state == QLatin1String("Synchronised") || state == QLatin1String("Synchronized"))
        return SyncState::Synchronised;
    if (state == QLatin1String("Unsynchronized") || state == QLatin1String("Unsynchronised"))
        return SyncState::Unsynchronised;
    return SyncState::Other;
}

SyncIcon icon_of(SyncState state)
{
    switch (state) {
    case SyncState::Synchronised:
        return SyncIcon::Green;
    case SyncState::Unsynchronised:
        return SyncIcon::Red;
    case SyncState::Other:
        break;
    }
    return SyncIcon::Off;
}

// Typed reading of the answer's values. A missing key reads as empty text, so callers use has()
// where absent and empty must differ.
class Answer
{
public:
    explicit Answer(QVariantMap r) : m_r(std::move(r)) {}

    bool has(const QString &key) const { return m_r.contains(key); }
    QString text(const QString &key) const { return m_r.value(key).toString(); }
    // A missing or non-numeric strength counts as no contact.
    int signal(const QString &key) const
    {
        bool ok = false;
        const int value = text(key).trimmed().toInt(&ok);
        // -1000 lies below no_contact, so the offline checks and signal_icon() treat a missing
        // strength like a lost module.
        return ok ? value : -1000;
    }

private:
    QVariantMap m_r;
};

// The label of a module that is present: offline when out of radio contact (a module never is
// for itself), otherwise its state; a not synchronised state marks the system.
SyncLabel module_label(bool offline, const QString &offline_tip, const QString &state_tip, const QString &state,
                       bool &unsynchronised)
{
    const SyncState sync = sync_state(state);
    if (sync == SyncState::Unsynchronised)
        unsynchronised = true;
    // Being offline changes only the tip; the icon still follows the state in the answer.
    return {offline ? offline_tip : state_tip, icon_of(sync)};
}

// The start or finish module, known to the device when the answer holds its state.
SyncLabel fixed_module_label(const Answer &answer, const QString &status_key, bool offline, const QString &offline_tip,
                             const QString &state_tip, bool &unsynchronised)
{
    // A missing start or finish module makes the whole system unsynchronised, unlike an
    // intermediate, which may be left unregistered.
    if (!answer.has(status_key)) {
        unsynchronised = true;
        return {tr("nicht verbunden"), SyncIcon::Off};
    }
    const QString state = answer.text(status_key);
    return module_label(offline, offline_tip, state_tip.arg(state), state, unsynchronised);
}

// For example -107 gives "-107 dBm" with the Medium icon, and -999 gives the no-contact text with
// the Off icon.
SignalLabel signal_label(const QString &tip, int dbm, const QString &no_contact_text)
{
    return {tip.arg(dbm > no_contact ? QStringLiteral("%1 dBm").arg(dbm) : no_contact_text), signal_icon(dbm)};
}

// A date starting with 1970 or a bare "-" means the clock is not set. An answer without the date
// key leaves the memory and the view untouched, and a set date is only remembered for the next
// comparison.
void check_clock(const Answer &answer, const QString &serial, ClockMemory &memory, View &view)
{
    const QString date = answer.text(QStringLiteral("dateAndTime"));
    if (!date.startsWith(QLatin1String("1970")) && date != QLatin1String("-")) {
        if (answer.has(QStringLiteral("dateAndTime")))
            memory.last_system_date = date;
        return;
    }
    qWarning().noquote() << "Auf den Quistor-Geräten ist das aktuelle Datum/Uhrzeit nicht gesetzt!";
    // Compared as text, which works because a date of a later year sorts after both "1970" and
    // "-".
    if (memory.last_system_date && *memory.last_system_date > date)
        qWarning().noquote() << "Auf den Quistor-Geräten ist das aktuelle Datum/Uhrzeit in die Vergangenheit gesprungen!";
    // Forgetting the date lets the jump be logged once; it can be logged again only after a set
    // date has been seen.
    memory.last_system_date.reset();
    // The master gets SetClock with each answer while its clock is unset. At any other module the
    // warning is requested once per ClockMemory, as nothing here clears warning_displayed.
    if (serial == Kovra::QuistorStation::MASTER) {
        view.clock = ClockAction::SetClock;
    } else if (!memory.warning_displayed) {
        view.clock = ClockAction::ShowWarning;
        memory.warning_displayed = true;
    }
}

} // namespace

View read_answer(const QVariantMap &record, ClockMemory &memory, const DisplayNames &names)
{
    const QVariant r = record.value(QStringLiteral("r"));
    // Without a JSON object the raw reply itself becomes the error text, with bytes read as UTF-8.
    if (r.typeId() != QMetaType::QVariantMap) {
        const QVariant raw = record.value(QStringLiteral("raw"));
        return read_error(raw.typeId() == QMetaType::QByteArray ? QString::fromUtf8(raw.toByteArray()) : raw.toString(),
                          memory);
    }
    using namespace Kovra;
    const Answer answer(r.toMap());

    View view;
    view.answered = true;
    const QString serial = answer.text("serial");
    view.current_station = serial;
    view.channel = answer.text("channel");
    view.loudspeaker = answer.text("loudspeaker") == QLatin1String("on") ? 1 : 0;
    view.master_buttons = serial == QuistorStation::MASTER;

    Fields &fields = view.fields;
    fields.station = names.station_name(serial);
    if (answer.has("battery_level")) {
        fields.battery = answer.text("battery_level") + u'%';
        // The field shows the level as sent, while the numeric battery_level is set only when the
        // text is a whole number.
        bool ok = false;
        const int level = answer.text("battery_level").toInt(&ok);
        if (ok)
            view.battery_level = level;
    }
    fields.channel = answer.text("channel");

    // Collected by reference from the start, finish and intermediate labels, so it is complete
    // only after the loop over the intermediates.
    bool unsynchronised = false;
    // The answering module is exempt, because a missing strength for itself would otherwise count
    // as offline.
    const bool start_offline = serial != QuistorStation::START && answer.signal("RSSI_start") <= no_contact;
    const bool ziel_offline = serial != QuistorStation::ZIEL && answer.signal("RSSI_stop") <= no_contact;
    view.sync_start = fixed_module_label(answer, "starter_status", start_offline, tr("Startmodul Offline"),
                                         tr("Startmodul: %1"), unsynchronised);
    view.sync_ziel = fixed_module_label(answer, "stopper_status", ziel_offline, tr("Zielmodul Offline"),
                                        tr("Zielmodul: %1"), unsynchronised);

    // The value of each slot decides the member, not the slot's number: "4" in interim_1 sets
    // INTERIM_2. Empty or unknown codes add nothing.
    StationFlags stations;
    for (int i = 1; i <= 6; ++i)
        if (const auto flag = StationFlags::from_code(answer.text(QStringLiteral("interim_%1").arg(i))))
            stations |= *flag;
    view.stations = stations;
    qInfo().noquote() << "angemeldete Zwischenzeit-Module:" << stations.to_string();

    // Only the first two intermediates have labels in the view, though six can be registered.
    SyncLabel *intermediates[] = {&view.sync_zz1, &view.sync_zz2};
    for (int i = 1; i <= 2; ++i) {
        const QString module = QStringLiteral("interim_%1").arg(i);
        const QString state = answer.text(module + QStringLiteral("_status"));
        if (answer.has(module))
            *intermediates[i - 1] = module_label(
                serial != QuistorStation::zwischenzeit(i) && answer.signal(QStringLiteral("RSSI_") + module) <= no_contact,
                tr("Zwischenzeit %1 Offline").arg(i), tr("Zwischenzeit %1: %2").arg(QString::number(i), state), state,
                unsynchronised);
        else
            *intermediates[i - 1] = {tr("Zwischenzeit %1 nicht angemeldet").arg(i), SyncIcon::Off};
    }

    // The first matching condition wins, so an unsynchronised module hides an offline one. Each
    // outcome but the last keeps Warn. An offline intermediate shows only in its own label and
    // does not affect this text.
    view.sync_style = StatusStyle::Warn;
    if (unsynchronised)
        view.sync_text = tr("Unsynchronized");
    else if (start_offline)
        view.sync_text = tr("Start offline");
    else if (ziel_offline)
        view.sync_text = tr("Ziel offline");
    else if (answer.has("openLightBarrier_id_0"))
        view.sync_text = tr("Lichtschranke nicht ausgerichtet");
    else {
        view.sync_text = tr("Synchronized");
        view.sync_style = StatusStyle::Ok;
    }

    const QString no_radio = tr("kein Funkkontakt");
    const QString no_radio_or_unregistered = tr("kein Funkkontakt oder nicht angemeldet");
    view.signal_start = signal_label(tr("Signalstärke Start: %1"), answer.signal("RSSI_start"), no_radio);
    view.signal_ziel = signal_label(tr("Signalstärke Ziel: %1"), answer.signal("RSSI_stop"), no_radio);
    view.signal_zz1 = signal_label(tr("Signalstärke Zwischenzeit 1: %1"), answer.signal("RSSI_interim_1"),
                                   no_radio_or_unregistered);
    view.signal_zz2 = signal_label(tr("Signalstärke Zwischenzeit 2: %1"), answer.signal("RSSI_interim_2"),
                                   no_radio_or_unregistered);

    fields.uptime = uptime(answer.text("systemTime"));
    // The cut to 19 characters is for display; check_clock() reads the full text.
    fields.date_time = answer.text("dateAndTime").left(19);
    check_clock(answer, serial, memory, view);
    fields.serial_number = answer.text("systemSerialNumber");
    // The first character of the version text is dropped before the lookup.
    fields.firmware = names.firmware_notice(answer.text("firmwareVersion").mid(1));
    fields.next_index = answer.text("NextFreeIndex");
    fields.audio = answer.text("loudspeaker");
    fields.window_min = answer.text("timeWindow_128_begin");
    fields.window_max = answer.text("timeWindow_128_end");
    return view;
}

View read_error(const QString &error, ClockMemory &memory)
{
    // Dates are not compared across a failed answer, so a clock reset during the outage is not
    // logged as a jump. warning_displayed is kept, so the warning does not return after each
    // interruption.
    memory.last_system_date.reset();
    View view;
    view.error_text = error;
    const QString not_connected = tr("nicht verbunden");
    Fields &fields = view.fields;
    for (QString *field : {&fields.station, &fields.battery, &fields.channel, &fields.uptime, &fields.serial_number,
                           &fields.date_time, &fields.firmware, &fields.next_index, &fields.audio})
        *field = not_connected;
    for (SyncLabel *label : {&view.sync_start, &view.sync_ziel, &view.sync_zz1, &view.sync_zz2})
        *label = {not_connected, SyncIcon::Off};
    for (SignalLabel *label : {&view.signal_start, &view.signal_ziel, &view.signal_zz1, &view.signal_zz2})
        *label = {not_connected, SignalIcon::Off};
    view.sync_text = QStringLiteral("not connected");
    view.sync_style = StatusStyle::Notice;
    return view;
}

// The limits are tested in ascending order and include their own value: -115 is Low, -114 and -106
// are Medium, -105 is Full. Zero and above count as no signal.
SignalIcon signal_icon(int dbm)
{
    if (dbm <= -998 || dbm >= 0)
        return SignalIcon::Off;
    if (dbm <= -115)
        return SignalIcon::Low;
    if (dbm <= -106)
        return SignalIcon::Medium;
    return SignalIcon::Full;
}

// Cuts the last six digits off the text and takes the rest as seconds: "3723000000" gives 3723 and
// so "01:02:03". Six characters or fewer, a negative number or unreadable text give "00:00:00".
QString uptime(const QString &system_time)
{
    qlonglong seconds = 0;
    if (system_time.size() > 6)
        seconds = std::max(0LL, system_time.left(system_time.size() - 6).toLongLong());
    // Whole days are dropped, since QTime holds less than 24 hours: 90000 seconds show as
    // "01:00:00".
    return QTime(0, 0).addSecs(int(seconds % 86400)).toString(QStringLiteral("HH:mm:ss"));
}

QString clock_warning()
{
    return tr("Auf den Quistor-Geräten ist das aktuelle Datum/Uhrzeit nicht gesetzt. Bitte verbinde dich mit dem "
              "master-Modul, damit die Systemzeit gesetzt werden kann!");
}

} // namespace QuistorSystem
