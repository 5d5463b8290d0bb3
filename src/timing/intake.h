#pragma once
// The roads by which the times of the heat being timed are written: a websocket message (one
// impulse, stored at once), the device's list of all events (stored in the timing log, then merged
// into the heat's missing times) and the race office's own changes (hand times, corrections).
//
// An impulse is never dropped: one the database refuses for a cause that passes (a full disk, a
// busy database) is kept in memory, and so is every later one and every later change, in arrival
// order, until the database takes them again. An impulse refused for a cause of its own (a
// constraint, or any other failure) is logged with its frame and left to the device's list; the
// next one goes on. Each impulse is stored with its event-log row all or nothing (a savepoint of
// its own), and impulses waiting together share a transaction, so a flood of them costs few
// commits; each change is stored in a transaction of its own.

#include "core/exceptions.h"
#include "core/orderedrecord.h"
#include "timing/heat.h"
#include "timing/times_store.h"

#include <QDateTime>
#include <QList>
#include <QQueue>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <type_traits>

// A timestamp record of the device and what the window does at once when it arrives.
struct Impulse
{
    QVariantMap record;

    QString station() const { return record.value(QStringLiteral("c")).toString(); }
    bool is_start() const { return station() == QLatin1String("1"); }
    bool is_finish() const { return station() == QLatin1String("128"); }
    // Intermediates 1 to 3, the ones with a column in the times.
    bool is_intermediate() const;
    // "start", "stop", "intermediate" or empty.
    QString sound() const;
};

// A change of the times the race office makes: a hand time, "Nicht im Ziel", "Nicht am Start", a
// disqualification, an edit, a swap, a time not counted. The writer stores it in order with the
// device's impulses and keeps it, as they are kept, while the database refuses it for a cause
// that passes; the window shows it done once it is stored.
struct TimesChange
{
    // Names the change in the log.
    QString name;
    // Writes the change (the writer wraps it in a transaction) and gives back what the window
    // then shows. A KovraDatabaseException is the database's refusal; any other exception is the
    // change's own (a KovraError carries the German text for the user).
    std::function<std::function<void()>()> write;
    // What the window shows of a change refused for good, with the German text why.
    std::function<void(const QString &)> refused;

    // A change whose `write` returns a value (or nothing) that `done` shows on the window's thread.
    template <class Write, class Done>
    static TimesChange of(const QString &name, Write write, Done done, std::function<void(const QString &)> refused)
    {
        using Result = std::decay_t<std::invoke_result_t<Write &>>;
        return {name,
                [write = std::move(write), done = std::move(done)]() mutable -> std::function<void()> {
                    if constexpr (std::is_void_v<Result>) {
                        write();
                        return done;
                    } else {
                        return [done, result = write()]() mutable { done(result); };
                    }
                },
                std::move(refused)};
    }
};

// An impulse stored for the heat it arrived in, with what became of its stamp.
struct StoredImpulse
{
    Impulse impulse;
    Heat heat;
    StampVerdict verdict;
};

// The device's list of all events, stored and merged.
struct FetchedEvents
{
    int events = 0;
    // Starts, finishes and intermediates the merge took into the heat; nothing without a heat.
    std::optional<int> merged;
};

class EventIntake
{
public:
    using Clock = std::function<QDateTime()>;

    // Texts this short are keep-alives, never events.
    static bool is_event_text(const QString &message) { return message.size() > 3; }
    // The impulse of a timestamp message; nothing for any other text, and for texts too long to
    // be one (see KovraWebsockets::max_frame_length). A timestamp needs a station, an index and a
    // stamp that is a whole number: without them, and for a text that is no JSON, `refusal`
    // gets a German line with the frame (cut to 500 characters).
    static std::optional<Impulse> parse(const QString &message, QString *refusal = nullptr);
    // Throws KovraDatabaseException (the database cannot be opened) on a thread whose connection
    // did not open (yet): such a refusal passes later.
    static void require_connection();
    // Whether the database may take a refused store later by itself: a full disk, an I/O error,
    // a busy or locked, read-only or unopened database, or a cause not known.
    static bool passes_later(const KovraDatabaseException &error);

    struct Outcome
    {
        // Stored now, oldest first: the kept ones before a new one.
        QList<StoredImpulse> stored;
        // Something was written: the database takes the times.
        bool wrote = false;
        // Why the database refused; the impulse and all after it are kept then.
        std::optional<KovraDatabaseException> refused;
        // Impulses refused for a cause of their own, not kept: a German line each, with the frame.
        QStringList dropped;
        // What the window shows of the changes stored now or refused for good, in their order.
        QList<std::function<void()>> answers;
        // What is still kept afterwards.
        qsizetype kept = 0;
    };
    // The most impulses one transaction stores: a finish behind a flood waits for one such
    // commit at most.
    static constexpr qsizetype batch_limit = 500;

    explicit EventIntake(Clock clock) : m_clock(std::move(clock)) {}

    // Stores the impulse for `heat` after the kept ones, or keeps it.
    Outcome take(const Impulse &impulse, const Heat &heat);
    // Stores the impulses, each for its heat, in their order after the kept ones, or keeps them.
    Outcome take(const QList<std::pair<Impulse, Heat>> &impulses);
    // Stores the starts of the runners on course that the device's poll reported (`start`,
    // `index`, `name`) in the timing log and in the heat's times, after the kept impulses, or
    // keeps them. Only starts the database lacks (or holds with another name) are written, so a
    // poll that brings nothing new writes nothing.
    Outcome take_starts(const QVariantList &on_course, const Heat &heat);
    // Stores the change after the kept impulses and changes, or keeps it.
    Outcome take_change(const TimesChange &change);
    // Stores what is kept, in order, as far as the database takes it.
    Outcome store_kept();
    qsizetype kept_count() const { return m_kept.size(); }
    // The records of the kept impulses (not the poll's starts), oldest first.
    QList<QVariantMap> kept_records() const;
    // The names of the kept changes, oldest first.
    QStringList kept_changes() const;

    // Stores the events of an all-events answer of the device (`r` with `times` when it has any,
    // else `events`) in the timing log and, for a chosen heat, merges the day's missing times
    // into it, all in one transaction; an answer without events stores nothing. Throws
    // KovraRuntimeException with a German text for an answer of another shape,
    // KovraDatabaseException with nothing stored.
    static FetchedEvents store_fetched_events(const QVariant &result, const Heat &heat, const Clock &clock);
    // The events of such an answer, checked as above.
    static QVariantList fetched_events(const QVariant &result);
    // How many of the events neither log holds (same date, station and stamp): not the timing log
    // of the fetches and not the event log of the websocket.
    static int events_missing_from_log(const QVariantList &events);

private:
    // An impulse, the starts of one poll answer, or a change.
    struct Waiting
    {
        Impulse impulse;
        QVariantList on_course;
        Heat heat;
        std::optional<TimesChange> change;
    };
    StampVerdict store(const Waiting &waiting) const;
    // Stores the head of the queue in a transaction of its own; false when the database refused
    // it for a cause that passes, which keeps it.
    bool store_head(Outcome &outcome);
    // What became of impulses stored together: stored (or refused for good, each for itself),
    // kept since the database refused their transaction for a cause that passes, or to be stored
    // alone, with nothing stored or dropped yet.
    enum class Batch { Stored, Kept, Alone };
    // Stores the first `count` of the queue, none of them a change, in one transaction.
    Batch store_batch(Outcome &outcome, qsizetype count);
    // Keeps what the database refused for a cause that passes, with a line in the log.
    void keep(Outcome &outcome, const KovraDatabaseException &error) const;
    // Tells of `refused`, refused for good with `reason`, in the outcome.
    static void drop(Outcome &outcome, const Waiting &refused, const QString &reason, bool by_database);

    Clock m_clock;
    QQueue<Waiting> m_kept;
};
