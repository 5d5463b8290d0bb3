#pragma once
// The name of the wireless network the computer is on, read from the operating system's own tool
// ("netsh" on Windows, "iwconfig" on Linux, "airport" on macOS). The tool runs asynchronously
// through the command seam and is killed after 3 s, so the window never waits for it. It is looked
// up on PATH, then in the system's tool folders: iwconfig lives in /sbin, which a user's PATH lacks.

#include "core/command_runner.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

// The probe runs every few seconds: a failure is logged once, and again only when its reason
// changes; the first success after a failure is logged too.
class WlanProbeLog
{
public:
    // `failure` is empty after a success.
    void record(const QString &failure);

private:
    QString m_last_failure;
};

class WirelessLan
{
public:
    enum class System { Windows, Linux, MacOs, Other };

    static System current_system();

    // The program and arguments that report the network on `system`; an empty program on any other.
    static QString probe_program(System system);
    static QStringList probe_arguments(System system);

    // The network names in the tool's output: the first one that names the device, else all of
    // them joined by ", ".
    static QString parse(System system, const QByteArray &output);
    // Output of the Windows tool, which writes code page 850.
    static QString decode_cp850(const QByteArray &bytes);

    // Runs the probe and hands the name, or "unknown" when the tool is missing, fails or hangs,
    // to `done` in the thread of `context`; the outcome goes to `log`, which must live as long as
    // `context`. The tool is looked for on PATH, then in `tool_dirs`.
    static void get_current_ssid(CommandRunner &commands, QObject *context, WlanProbeLog &log,
                                 std::function<void(const QString &)> done, System system = current_system(),
                                 const QStringList &tool_dirs = CommandRunner::system_tool_dirs);

    static constexpr int timeout_ms = 3000;
};
