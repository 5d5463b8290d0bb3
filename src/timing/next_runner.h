#pragma once
// The bib that the button for the next runner puts into the device's start queue: the runner
// after the one queued, on course or timed last, in the start order of the run, passing over
// the runners marked not at start.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

struct StartlistRunner
{
    int starter_id = 0;
    // The bib as text; empty for a starter without one.
    QString bib;
};

// The short names the timing page shows, each table's in its row order (empty for a table that
// shows nothing).
struct ShownShortNames
{
    QStringList queue;
    QStringList on_course;
    // Newest first.
    QStringList results;
};

namespace NextRunner {

// The short name queued, on course or timed last: the queue's last, else the last runner on
// course, else the newest result that has one. Nothing when that name is no number (a
// forerunner) or there is none.
std::optional<QString> last_bib(const ShownShortNames &shown);

// The bib to queue next, or nothing when it cannot be told or the start list has no one left.
// Without a last bib it is the start list's first, otherwise the first after the last bib's row;
// either way runners marked not at start and starters without a bib are passed.
std::optional<QString> next_bib(const ShownShortNames &shown, const QList<StartlistRunner> &startlist,
                                const QSet<int> &not_at_start);

// The same for a heat, with the race's start list in the start order of the run and the
// heat's not-at-start marks read from the database.
std::optional<QString> next_bib_of_heat(const ShownShortNames &shown, int wettkampf_id, int lauf_nr);

} // namespace NextRunner
