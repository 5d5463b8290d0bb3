/*
 * Measures how far the device's clock is from the computer's with each answer and words a warning
 * once per spell of deviation, remembering both between calls.
 */
#include "timing/device_clock.h"

#include "core/helper.h"

#include <QtDebug>

std::optional<QString> DeviceClock::note(const QString &device_text, const QDateTime &computer)
{
    // The cut drops the fraction, which the format would not match.
    const QDateTime device = QDateTime::fromString(device_text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // An unset clock (1970) is set by the system tab itself.
    if (!device.isValid() || device.date().year() < 2000)
        return std::nullopt;
    // Kept even below the threshold, so device_time() follows small offsets too. A device at 11:30
    // against a computer at 10:00 gives +5400000.
    m_offset_ms = computer.msecsTo(device);
    if (std::abs(m_offset_ms) <= noticeable_ms) {
        m_told = false;
        return std::nullopt;
    }
    if (m_told)
        return std::nullopt;
    m_told = true;
    const QString format = QStringLiteral("dd.MM.yyyy HH:mm:ss");
    const QString line = tr("Die Uhr der Anlage (%1) weicht um %2 von der des Computers (%3) ab. \"Uhrzeit setzen\" im "
                            "Tab System stellt sie nach dem Computer.")
                             .arg(device.toString(format), tr("%1 min").arg(double(std::abs(m_offset_ms)) / 60000.0, 0, 'f', 1),
                                  computer.toString(format));
    qWarning().noquote() << line;
    return line;
}
