#pragma once
// The heat being timed: the race and run chosen on the device page and the moment they were
// chosen. The intake, the poll, the corrections and the live-timing feeds read it, never the
// selection boxes. A start of the device can belong to a heat only from the heat's first stored
// start on or, while it has none, from the moment the heat was chosen.

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

class KovraConfig;

struct Heat
{
    int wettkampf_id = 0;
    int lauf_nr = 0;
    // Invalid while no heat is chosen.
    QDateTime chosen_at;

    bool is_chosen() const { return wettkampf_id > 0 && lauf_nr > 0; }
    bool is_same(int other_wettkampf_id, int other_lauf_nr) const
    {
        return wettkampf_id == other_wettkampf_id && lauf_nr == other_lauf_nr;
    }
    // The earliest stamp (1/10000 s since midnight) a start of `day` may carry by the moment
    // of the choice: that moment on the day of the choice, 0 on any other day (a day before it is
    // only merged from a backup file the user picked).
    qint64 earliest_start_on(const QDate &day) const;
};

// Which heat is being timed. The choice is kept in the local configuration (section
// "Zeitnahme"), so a restart or a crash in the middle of the day goes on with it; the moment
// a heat was first chosen is kept for every heat of this run.
class HeatChoice
{
public:
    using Clock = std::function<QDateTime()>;

    HeatChoice(KovraConfig &config, Clock clock);

    const Heat &current() const { return m_current; }
    // The heat of the local configuration when it was chosen on another day than today and
    // therefore not restored; the device page offers it for one choice of its run.
    const std::optional<Heat> &earlier() const { return m_earlier; }
    // Makes race and run the heat being timed (both above 0); a heat chosen before keeps its
    // moment. Stores the choice; a configuration that cannot be written is only logged. True
    // when the heat changed.
    bool choose(int wettkampf_id, int lauf_nr);
    // Takes the heat of the local configuration when its race still has that run and it was
    // chosen today: on the next day of an event the poll must not store the morning's starts into
    // yesterday's race. True when a heat was restored.
    bool restore();

    // "Event, Race (Discipline), 2. Lauf" from the database; empty while none is chosen.
    static QString describe(const Heat &heat);

private:
    void store() const;

    KovraConfig &m_config;
    Clock m_clock;
    Heat m_current;
    std::optional<Heat> m_earlier;
    QHash<QPair<int, int>, QDateTime> m_chosen;
};
