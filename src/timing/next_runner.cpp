/*
 * Finds the bib to queue next in two stages. next_bib_of_heat reads the heat's marks and start
 * list from the database and hands both to next_bib, which works on its arguments alone. There
 * last_bib picks the name to continue from, its row is looked up in the start list, and first_bib
 * scans onward from that row.
 */
#include "timing/next_runner.h"

#include "database/database.h"
#include "database/table_definitions_views.h"

#include <algorithm>

namespace NextRunner {

namespace {

// The empty check is needed because all_of is true for an empty range. Only the digits 0 to 9
// count, so "-3" and "12a" are no numbers.
bool is_number(const QString &name)
{
    return !name.isEmpty() && std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

std::optional<QString> first_bib(QList<StartlistRunner>::const_iterator from, QList<StartlistRunner>::const_iterator to,
                                 const QSet<int> &passed)
{
    const auto found = std::find_if(from, to, [&passed](const StartlistRunner &runner) {
        return !runner.bib.isEmpty() && !passed.contains(runner.starter_id);
    });
    return found == to ? std::nullopt : std::optional<QString>(found->bib);
}

// The start list of the race in the start order of the run (run 1's for any other number).
QList<StartlistRunner> fetch_startlist(int wettkampf_id, int lauf_nr)
{
    const QString position = TableVStartliste::startposition(lauf_nr);
    // A column name cannot be bound as a value, so it is put into the text; starter_id settles the
    // order of equal positions.
    const auto rows = KovraDatabase::select_table(
        QStringLiteral("SELECT starter_id, startnummer FROM v_startliste WHERE wettkampf_id = :wettkampf_id "
                       "ORDER BY %1, starter_id")
            .arg(position),
        {{QStringLiteral(":wettkampf_id"), wettkampf_id}});
    QList<StartlistRunner> startlist;
    if (!rows)
        return startlist;
    const int starter_id = rows->column(QStringLiteral("starter_id"));
    const int startnummer = rows->column(QStringLiteral("startnummer"));
    for (const QVariantList &values : rows->rows)
        startlist.append({values.value(starter_id).toInt(), values.value(startnummer).toString()});
    return startlist;
}

} // namespace

std::optional<QString> last_bib(const ShownShortNames &shown)
{
    QString last;
    // The first table that shows something decides alone: a queue of "12", "V1" gives nothing,
    // even with numbered runners on course.
    if (!shown.queue.isEmpty())
        last = shown.queue.last();
    else if (!shown.on_course.isEmpty())
        last = shown.on_course.last();
    else {
        const auto timed = std::find_if(shown.results.cbegin(), shown.results.cend(),
                                        [](const QString &name) { return !name.isEmpty(); });
        if (timed != shown.results.cend())
            last = *timed;
    }
    return is_number(last) ? std::optional<QString>(last) : std::nullopt;
}

std::optional<QString> next_bib(const ShownShortNames &shown, const QList<StartlistRunner> &startlist,
                                const QSet<int> &not_at_start)
{
    const std::optional<QString> last = last_bib(shown);
    // A runner marked absent before the run begins is passed over as well.
    if (!last)
        return first_bib(startlist.cbegin(), startlist.cend(), not_at_start);
    const auto row = std::find_if(startlist.cbegin(), startlist.cend(),
                                  [&last](const StartlistRunner &runner) { return runner.bib == *last; });
    if (row == startlist.cend())
        return std::nullopt;
    // With bibs 1, 2, 3, 4, the last one 2 and 3 marked, this gives 4; after the last row the
    // range is empty and gives nothing.
    return first_bib(row + 1, startlist.cend(), not_at_start);
}

std::optional<QString> next_bib_of_heat(const ShownShortNames &shown, int wettkampf_id, int lauf_nr)
{
    const QList<int> marked = KovraDatabase::fetch_not_at_start(wettkampf_id, lauf_nr);
    return next_bib(shown, fetch_startlist(wettkampf_id, lauf_nr), QSet<int>(marked.cbegin(), marked.cend()));
}

} // namespace NextRunner
