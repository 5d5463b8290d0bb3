#pragma once
// The two roads by which device events reach the times of the heat being timed: a websocket
// message (one impulse, stored at once) and the device's list of all events (stored in the
// timing log, then merged into the heat's missing times). The window carries out what a message
// asks of it: a sound, a refresh of the results, a poll of the queue and runners on course.

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

struct IntakeOutcome
{
    // "start", "stop", "intermediate" or empty.
    QString sound;
    // A finish was stored: the results table shows it after a refresh.
    bool refresh_results = false;
    // A start arrived: the next on-course answer brings a new runner.
    bool start_arrived = false;
    // The finish or intermediate record that was stored for the heat, for the live-timing feeds.
    std::optional<QVariantMap> stored_record;
};

class EventIntake
{
public:
    using Clock = std::function<QDateTime()>;

    // Texts this short are keep-alives, never events.
    static bool is_event_text(const QString &message) { return message.size() > 3; }

    // Handles one websocket message for the heat (0 while none is chosen). Nothing for a text
    // that is no timestamp message; otherwise what the window does next, and a poll always.
    static std::optional<IntakeOutcome> handle_message(const QString &message, int wettkampf_id, int lauf_nr);

    // Stores the device's events (`times` when it has any, else `events`) in the timing log and,
    // when a heat is chosen, merges today's missing times into it, all in one transaction.
    // False when the answer has no events. Throws KovraDatabaseException with nothing stored.
    static bool store_fetched_events(const QVariantMap &answer, int wettkampf_id, int lauf_nr, const Clock &clock);
};
