#pragma once
// How far the device's clock is from the computer's, as the device's system answers (every 10 s)
// tell. The merge takes the day's starts from the moment a heat was chosen on in the device's
// time: a device left on another time zone would otherwise lose every start it sends.

#include <QDateTime>
#include <QString>

#include <optional>

class DeviceClock
{
public:
    // Beyond this the two clocks are told apart to the official (one minute).
    static constexpr qint64 noticeable_ms = 60000;

    // The device's date and time `device_text` ("YYYY-MM-DD HH:MM:SS" and a fraction) read at the
    // computer's moment `computer`. A German line naming both times when the offset has just grown
    // past a minute (once, until the clocks agree again); nothing otherwise, also for a text that
    // is no date.
    std::optional<QString> note(const QString &device_text, const QDateTime &computer);

    // The device's time at the computer's moment `computer`; the computer's own while unknown.
    QDateTime device_time(const QDateTime &computer) const { return computer.addMSecs(m_offset_ms); }
    // Device minus computer in milliseconds; 0 while unknown.
    qint64 offset_ms() const { return m_offset_ms; }

private:
    qint64 m_offset_ms = 0;
    bool m_told = false;
};
