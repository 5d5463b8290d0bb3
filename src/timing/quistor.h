#pragma once
// The client of the timing device's HTTP API (plain HTTP, no authentication, on the device's own
// WLAN). Every operation is one blocking call and runs inside a worker on the one-thread device
// pool, so calls reach the device one at a time in the order they were submitted; the worker
// holds the client by shared pointer. The thread's network manager keeps the connection open.
//
// Every answer is {"elapsed": seconds until the answer's head (double), "r": the parsed JSON}
// or {"elapsed", "raw": the body as bytes} when the answer is not labelled JSON (and always for
// the event-log download). Failures throw with a German text that begins with the operation's
// description: KovraConnectionError (no connection, time-out, dropped) naming only host and
// port, KovraApplicationError (a status outside 200-299, redirects included, or broken JSON).
// Nothing is retried, no proxy is used and redirects are not followed. The WLAN password never
// reaches a log or an error text.

#include "core/http_exchange.h"
#include "timing/station_flags.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <functional>

class KovraConfig;

class QuistorWebservices
{
public:
    using StationFlags = ::StationFlags;
    using Clock = std::function<QDateTime()>;

    // Connect and read time-outs of every call; the two long answers may take longer to read.
    static constexpr int timeout_ms = 2000;
    static constexpr int long_read_timeout_ms = 5000;

    // `host` of section `Quistor` is read at every call. `clock` gives the time the device clock
    // is set to.
    explicit QuistorWebservices(const KovraConfig &config, Clock clock = [] { return QDateTime::currentDateTime(); });

    // Start queue (`queue`: `qIdx`, `n`) and runners on course (`times`).
    QVariantMap timing_get_queue_pending_and_status() const;
    QVariantMap timing_post_queue_pending_add(const QString &name, int index) const;
    QVariantMap timing_post_queue_pending_remove(int index) const;
    // Adds `new_name` and `index` as sent to the answer.
    QVariantMap timing_post_set_name(const QString &name, int index) const;
    QVariantMap timing_post_dnf(int index) const;
    QVariantMap timing_get_all_events() const;
    QVariantMap timing_get_neighbors(int index, int amount = 2) const;
    QVariantMap timing_post_swap_events(qint64 master1, const QString &seconds1, qint64 master2,
                                        const QString &seconds2) const;
    QVariantMap timing_post_resend_events() const;
    // The enciphered event log, always as bytes.
    QVariantMap get_fis_qsr() const;
    QVariantMap get_system_info() const;
    // `border` "begin" or "end"; `value` as typed.
    QVariantMap timing_post_set_window(const QString &border, const QString &value) const;
    QVariantMap timing_post_set_concurrent_timers(int value) const;
    QVariantMap system_get_running_partition() const;
    // 1 switches the loudspeaker on, every other value off.
    QVariantMap system_post_set_loudspeaker(int onoff) const;
    QVariantMap system_post_switch_channel(const QString &channel) const;
    // Start and finish are always registered; the intermediates of `stations` in ascending order,
    // the others are thereby deregistered.
    QVariantMap system_post_set_stations(StationFlags stations) const;
    QVariantMap system_post_full_reset() const;
    QVariantMap system_post_restart() const;
    // The local wall-clock time: `sec` its whole seconds since 1970 (as if local time were UTC),
    // `usec` its milliseconds as a fraction ("250.0").
    QVariantMap system_post_set_datetime() const;
    QVariantMap system_post_wlan_password(const QString &password) const;

private:
    enum class Answer { Json, Bytes };

    QVariantMap _do_request(const QString &path, const KovraQuery &params, const QString &method, Answer answer,
                            const QString &description, int read_timeout_ms = timeout_ms) const;

    const KovraConfig &m_config;
    Clock m_clock;
};
