#pragma once
// What the System tab, its signal and clock icons and the status bar's synchronisation label
// show of the device's system answer (or of a failed fetch), and whether the device clock has
// to be set. The window applies it; icons are named here and mapped to images there.

#include "timing/station_flags.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace QuistorSystem {

enum class SyncIcon { Green, Red, Off };
enum class SignalIcon { Full, Medium, Low, Off };
// The status bar's styles STATUS_OK, STATUS_WARN and STATUS_NOTICE.
enum class StatusStyle { Ok, Warn, Notice };

// Tooltip and status tip are the same text.
struct SyncLabel
{
    QString tip;
    SyncIcon icon = SyncIcon::Off;
};

struct SignalLabel
{
    QString tip;
    SignalIcon icon = SignalIcon::Off;
};

// The line edits of the tab; the time-window fields keep their text where nothing is given.
struct Fields
{
    QString station;
    QString battery;
    QString channel;
    QString uptime;
    QString serial_number;
    QString date_time;
    QString firmware;
    QString next_index;
    QString audio;
    std::optional<QString> window_min;
    std::optional<QString> window_max;
};

// What the clock check remembers from one answer to the next.
struct ClockMemory
{
    // The last valid device date-time text.
    std::optional<QString> last_system_date;
    // The box about the unset clock has been shown in this run.
    bool warning_displayed = false;
};

enum class ClockAction {
    None,
    // Connected to the master: set the device clock, then fetch again.
    SetClock,
    // Connected to another module: show clock_warning() in the error box.
    ShowWarning,
};

struct View
{
    // False for a failed fetch or an answer that is no JSON object.
    bool answered = false;
    // The failure or the answer's text for the debug pane.
    QString error_text;

    // The window's device state; nothing where it stays as it was.
    std::optional<QString> current_station;
    std::optional<QString> channel;
    std::optional<int> loudspeaker;
    std::optional<StationFlags> stations;
    // For the battery warning, when the level is a whole number.
    std::optional<int> battery_level;

    // Stations and clock set are accepted only from the master module.
    bool master_buttons = false;
    Fields fields;
    SyncLabel sync_start;
    SyncLabel sync_ziel;
    SyncLabel sync_zz1;
    SyncLabel sync_zz2;
    SignalLabel signal_start;
    SignalLabel signal_ziel;
    SignalLabel signal_zz1;
    SignalLabel signal_zz2;
    QString sync_text;
    StatusStyle sync_style = StatusStyle::Notice;
    ClockAction clock = ClockAction::None;
};

// The display texts the window owns.
struct DisplayNames
{
    // The display name of a station code.
    std::function<QString(const QString &)> station_name;
    // The firmware version with the notice about the latest version.
    std::function<QString(const QString &)> firmware_notice;
};

// An answer record of the device client ({"elapsed", "r"} or {"elapsed", "raw"}). Logs the
// registered intermediate modules and the warnings of an unset clock; updates `memory`.
View read_answer(const QVariantMap &answer, ClockMemory &memory, const DisplayNames &names);
// A failed fetch with the worker's error text; forgets the remembered date.
View read_error(const QString &error, ClockMemory &memory);

// The icon of a signal strength in dBm.
SignalIcon signal_icon(int dbm);
// `systemTime` (microseconds since the device started) as "HH:MM:SS", whole days dropped.
QString uptime(const QString &system_time);
// The error box's text when the clock is unset and the computer is not connected to the master.
QString clock_warning();

} // namespace QuistorSystem
