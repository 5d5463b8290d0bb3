/*
 * Finds the name of the current wireless network by running a system tool and searching its output
 * with one regular expression per system. get_current_ssid chooses program and arguments and
 * starts them through CommandRunner; its callback turns the output into a name with parse, or
 * reports "unknown". parse has probe_text decode and narrow the raw bytes before it matches line
 * by line. The system is passed along as a parameter, so apart from current_system no code here
 * depends on the platform it is built for.
 */
#include "ui/wirelesslan.h"

#include "core/command_runner.h"

#include <QDebug>
#include <QRegularExpression>

#include <array>

namespace {

const QString device_word = QStringLiteral("Quistor");
const QString unknown = QStringLiteral("unknown");

// The search is not anchored: the Linux pattern finds its text inside `ESSID:"Quistor-7"` and
// captures Quistor-7. Being greedy, it captures up to the last quote of the line, so a quote
// within a name is kept. `ESSID:off/any`, which iwconfig prints without a connection, has no quote
// and gives no match.
QRegularExpression pattern(WirelessLan::System system)
{
    switch (system) {
    case WirelessLan::System::Windows:
        return QRegularExpression(QStringLiteral(" *SSID *: (.*)"));
    case WirelessLan::System::Linux:
        return QRegularExpression(QStringLiteral("SSID:\"(.*)\""));
    case WirelessLan::System::MacOs:
        return QRegularExpression(QStringLiteral(" *SSID: (.*)"));
    case WirelessLan::System::Other:
        break;
    }
    // Reached for Other. An empty pattern matches with an empty capture, and probe_text gives an
    // empty text too, so parse returns an empty string.
    return {};
}

// The text the pattern is searched in.
QString probe_text(WirelessLan::System system, const QByteArray &output)
{
    switch (system) {
    case WirelessLan::System::Windows:
        return WirelessLan::decode_cp850(output);
    case WirelessLan::System::Linux: {
        // iwconfig prints a block of several lines per interface; only the lines that carry a name
        // are kept.
        QStringList lines;
        for (const QString &line : QString::fromUtf8(output).split(QLatin1Char('\n')))
            if (line.contains(QLatin1String("ESSID")))
                lines << line.trimmed();
        return lines.join(QLatin1Char('\n'));
    }
    case WirelessLan::System::MacOs:
        return QString::fromUtf8(output).trimmed();
    case WirelessLan::System::Other:
        break;
    }
    return {};
}

} // namespace

WirelessLan::System WirelessLan::current_system()
{
#if defined(Q_OS_WIN)
    return System::Windows;
#elif defined(Q_OS_MACOS)
    return System::MacOs;
#elif defined(Q_OS_LINUX)
    return System::Linux;
#else
    return System::Other;
#endif
}

QString WirelessLan::probe_program(System system)
{
    switch (system) {
    case System::Windows:
        return QStringLiteral("netsh");
    case System::Linux:
        return QStringLiteral("iwconfig");
    case System::MacOs:
        return QStringLiteral(
            "/System/Library/PrivateFrameworks/Apple80211.framework/Versions/Current/Resources/airport");
    case System::Other:
        break;
    }
    return {};
}

QStringList WirelessLan::probe_arguments(System system)
{
    switch (system) {
    case System::Windows:
        return {QStringLiteral("wlan"), QStringLiteral("show"), QStringLiteral("interfaces")};
    case System::MacOs:
        return {QStringLiteral("-I")};
    case System::Linux:
    case System::Other:
        break;
    }
    return {};
}

QString WirelessLan::parse(System system, const QByteArray &output)
{
    const QString text = probe_text(system, output);
    QStringList names;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // A line split at \n can still end in the \r of a Windows line end, which is why \r is
        // removed from the capture.
        const QRegularExpressionMatch match = pattern(system).match(line);
        if (match.hasMatch())
            names << match.captured(1).remove(QLatin1Char('\r'));
    }
    // The device's own network wins over the order of the output: "Home" and "Quistor-7" give
    // "Quistor-7", while "Home" and "Office" give "Home, Office". The comparison is
    // case-sensitive. Without a match the result is empty, not "unknown".
    for (const QString &name : std::as_const(names))
        if (name.contains(device_word))
            return name;
    return names.join(QStringLiteral(", "));
}

QString WirelessLan::decode_cp850(const QByteArray &bytes)
{
    // Code page 850 from 0x80 on; below that it is ASCII.
    static const std::array<char16_t, 128> upper = {
        u'Ç', u'ü', u'é', u'â', u'ä', u'à', u'å', u'ç', u'ê', u'ë', u'è', u'ï', u'î', u'ì', u'Ä', u'Å',
        u'É', u'æ', u'Æ', u'ô', u'ö', u'ò', u'û', u'ù', u'ÿ', u'Ö', u'Ü', u'ø', u'£', u'Ø', u'×', u'ƒ',
        u'á', u'í', u'ó', u'ú', u'ñ', u'Ñ', u'ª', u'º', u'¿', u'®', u'¬', u'½', u'¼', u'¡', u'«', u'»',
        u'░', u'▒', u'▓', u'│', u'┤', u'Á', u'Â', u'À', u'©', u'╣', u'║', u'╗', u'╝', u'¢', u'¥', u'┐',
        u'└', u'┴', u'┬', u'├', u'─', u'┼', u'ã', u'Ã', u'╚', u'╔', u'╩', u'╦', u'╠', u'═', u'╬', u'¤',
        u'ð', u'Ð', u'Ê', u'Ë', u'È', u'ı', u'Í', u'Î', u'Ï', u'┘', u'┌', u'█', u'▄', u'¦', u'Ì', u'▀',
        u'Ó', u'ß', u'Ô', u'Ò', u'õ', u'Õ', u'µ', u'þ', u'Þ', u'Ú', u'Û', u'Ù', u'ý', u'Ý', u'¯', u'´',
        u'\u00AD', u'±', u'‗', u'¾', u'¶', u'§', u'÷', u'¸', u'°', u'¨', u'·', u'¹', u'³', u'²', u'■', u'\u00A0',
    };
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        // The cast matters where char is signed: byte 0x81 would be negative there and pass for
        // ASCII. As unsigned it is 129, so index 1 of the table, "ü".
        const auto code = static_cast<unsigned char>(byte);
        text += code < 0x80 ? QChar(code) : QChar(upper[code - 0x80]);
    }
    return text;
}

void WlanProbeLog::record(const QString &failure)
{
    // m_last_failure starts empty, so a success on the very first probe logs nothing. The reasons
    // "timed out", "timed out", "not started" and "" give a warning, nothing, a warning and the
    // info line.
    if (failure == m_last_failure)
        return;
    if (failure.isEmpty())
        qInfo().noquote() << "WLAN probe works again";
    else
        qWarning().noquote() << "WLAN probe failed: " + failure;
    m_last_failure = failure;
}

void WirelessLan::get_current_ssid(CommandRunner &commands, QObject *context, WlanProbeLog &log,
                                   std::function<void(const QString &)> done, System system,
                                   const QStringList &tool_dirs)
{
    const QString program = probe_program(system);
    // Without a tool for the system, `done` runs before this method returns and nothing is
    // recorded in the log.
    if (program.isEmpty()) {
        done(unknown);
        return;
    }
    // If the lookup finds nothing, the bare name is started, so a missing tool ends in the same
    // callback as other failures.
    const QString found = CommandRunner::find_program(program, tool_dirs);
    commands.start(found.isEmpty() ? program : found, probe_arguments(system), timeout_ms, context,
                   [system, &log, done = std::move(done)](const CommandResult &result) {
                       if (!result.succeeded()) {
                           // The time-out is tested first, because a tool that was killed had also
                           // been started and would otherwise be logged with an exit code.
                           log.record(result.timed_out ? QStringLiteral("timed out")
                                      : result.started ? QStringLiteral("exit code %1").arg(result.exit_code)
                                                       : QStringLiteral("not started"));
                           done(unknown);
                           return;
                       }
                       log.record(QString());
                       done(parse(system, result.standard_output));
                   });
}
