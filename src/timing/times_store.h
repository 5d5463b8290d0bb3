#pragma once
// The times store: the operations that write and read the three timing tables. `ereignis_log`
// keeps every timestamp message of the device websocket, `zeiten_log` every impulse by date,
// station and stamp (plus hand times), and `zeiten` one row per run attempt of a runner in a
// race and run, carrying its state ("AdS" on course, "OK", "NiZ", "DQ", "NaS"; run 0 = not
// counted). GUI thread only, on the application's connection; every value is bound.
//
// Device records arrive with every value as text ("c" "128", "i" "17", "m" "3774768"); the
// integer columns turn digit texts into numbers. Stamps are 1/10000 s since local midnight.
// Operations that take race and run do nothing while either is 0. Moments and "today" come from
// the clock argument.

#include "core/orderedrecord.h"
#include "timing/heat.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

// What became of a finish or intermediate impulse of the device in the heat's times.
struct StampVerdict
{
    enum class Kind {
        Stored,
        // No heat, no row of the timing index, or a station without a column: the impulse waits
        // in the event log for the merge.
        NotStored,
        // The device sent a stamp the row holds already (a repeated radio message).
        Repeated,
        // Not a time: outside the day, before the start, or a second finish of the attempt. The
        // row stays as it was; the stamp stays in the log and in the stamp picker.
        Refused,
    };
    Kind kind = Kind::Stored;
    // Why a stamp was refused, for the status bar and the debug pane.
    QString reason;
};

// A run's finish once the device exchanged two finish stamps.
struct SwappedFinish
{
    // "-1" for a stamp of no run.
    QString geraete_index;
    // 0 when the run holds no finish now.
    qint64 stamp = 0;
    // The stamp's device date-time ("YYYY-MM-DD HH:MM:SS.mmm"); null when unknown.
    QVariant geraete_zeit;
    // The run's start stamp, which tells its row among older attempts of the index; 0 when unknown.
    qint64 start = 0;
};

class KovraTimesStore
{
public:
    using Clock = std::function<QDateTime()>;

    // Stamps of one day: 0 to 863999999 (1/10000 s since midnight).
    static constexpr qint64 last_stamp_of_day = 863999999;
    // A whole number (or its text) from 0 to the last stamp of the day.
    static bool is_stamp_of_day(const QVariant &stamp);

    // One `ereignis_log` row for a device event record; a record without `n` gets an empty name.
    static void save_event_to_log(const QVariantMap &record);

    // Stamps the newest row of race, run and timing index with a finish: "AdS" becomes "OK", or
    // "NiZ" when the stamp equals the start stamp (the device's cancelled run); other states
    // stay. The first valid finish counts: a stamp outside the day, before the start, or a
    // second finish of a row that has one is refused and the row stays as it was. Without a
    // row only a warning is logged (the impulse waits in `ereignis_log` for the merge).
    static StampVerdict save_finish_time_to_zeiten(const QVariantMap &record, int wettkampf_id, int lauf_nr);
    // The same for stations "2", "4", "8" (first to third intermediate column); the state stays.
    static StampVerdict save_intermediate_time_to_zeiten(const QVariantMap &record, int wettkampf_id, int lauf_nr);

    // The start of a runner on course (`start`, `index`, `name`) as a `zeiten_log` row of today;
    // a known row only takes the new name.
    static void save_start_time_to_log(const QVariantMap &entry, const Clock &clock);
    // Every runner on course gets or keeps its "AdS" row; a known row only takes the new name and
    // its starter, so repeating the call is harmless.
    static void save_start_time_to_zeiten(const QVariantList &entries, int wettkampf_id, int lauf_nr);
    // The entries of those two calls that would change a row: all but the starts the timing log
    // of today and (with a heat) the heat's times hold already with that name and starter. Reads
    // only, so a poll that brings nothing new writes nothing.
    static QVariantList starts_to_store(const QVariantList &entries, int wettkampf_id, int lauf_nr, const Clock &clock);

    // The device's events into `zeiten_log`; a row of the same date, station and stamp takes the
    // new name, index and date-time. All or nothing (a savepoint inside a caller's transaction).
    // Returns the rows written.
    static int save_timestamps_to_log(const QVariantList &records);

    // Fills what the live path missed into the rows of the heat from the log of `datum`
    // ("YYYY-MM-DD", today when not given): the day's unowned starts that can belong to the
    // heat (not before its first stored start or, without one, not before the moment it was
    // chosen), missing finish and intermediate stamps by the rules of the live path, the states
    // and the starters by bib. All or nothing. Returns the counts "start", "ziel", "starter_id",
    // "zwischenzeiten". Throws KovraRuntimeException without race or run and
    // KovraLogicException for a date of another form.
    static OrderedRecord merge_missing_times_from_log_to_zeiten(const Heat &heat, const Clock &clock,
                                                               const std::optional<QString> &datum = std::nullopt);

    // A hand time now: station -1 for "start", -128 for anything else; never merged.
    static void save_manual_time_to_log(const QString &type, const Clock &clock, const QString &name = QString());

    // Renames the attempt of that timing index and links the starter of the new bib: the row
    // `zeiten_id` of the index, or without one the newest row of the index (after a device reset
    // an older row of it is another runner's time).
    static void update_name_in_zeiten(int wettkampf_id, int lauf_nr, const QVariant &geraete_index,
                                      const QString &new_name, const QVariant &zeiten_id = QVariant());
    // "NiZ" for the attempt; without a row of it, a row of its own (or its row without start).
    static void mark_did_not_finish(const QVariant &geraete_index, const QString &startnummer, int wettkampf_id,
                                    int lauf_nr);
    // A "NaS" row with the timing index minus the starter's id, once.
    static void mark_not_at_start(const QString &startnummer, int wettkampf_id, int lauf_nr);
    // Deletes the runner's "NaS" rows of the run; writes nothing when there are none.
    static void remove_not_at_start(const QString &geraete_name, int wettkampf_id, int lauf_nr);
    static void remove_not_at_start(const QStringList &geraete_names, int wettkampf_id, int lauf_nr);

    // Disqualifies (or, with `undo`, validates again a "DQ" row with a run time) the one row of
    // short name and timing index (empty: rows without index). Exactly one row or nothing
    // changes: otherwise KovraRuntimeException. False without name, race or run.
    static bool mark_dq(const QString &geraete_name, const QVariant &geraete_index, int wettkampf_id, int lauf_nr,
                        bool undo = false, const std::optional<QString> &reason = std::nullopt);
    // Moves the one row of short name (empty for a row without one) and timing index (or,
    // without index, of that run time in hundredths; 0 for none) out of its run into run 0.
    // Exactly one row or nothing changes: otherwise KovraRuntimeException.
    static bool invalidate_time(int wettkampf_id, int lauf_nr, const QString &geraete_name,
                                const QVariant &geraete_index = QVariant(),
                                const std::optional<qint64> &zeit = std::nullopt);

    // After the device exchanged the finish stamps of two runs: the row of each run of race and
    // run (the one of its start, else the newest of its index) takes its new finish, and its state as a finish impulse sets it ("AdS", "OK"
    // and "NiZ" become "OK", or "NiZ" when the stamp equals the start; without a finish "OK" is
    // on course again). A stamp before the row's start is no time: the row then holds none. A
    // run of no row (a stamp of no run) changes nothing. All or nothing. Returns why a stamp was
    // not taken, one text per row.
    static QStringList take_swapped_finishes(int wettkampf_id, int lauf_nr, const QList<SwappedFinish> &runs);

    // The rows of race and run with a state other than "AdS" and "NaS", newest first, with the
    // starter's group, name and club by bib, the row's id and, from run 2 on, the earlier runs'
    // time and state (once per row of that earlier run). With `geraete_index` only the rows of
    // that timing index.
    static QList<OrderedRecord> fetch_current_times(int wettkampf_id, int lauf_nr,
                                                    const std::optional<QString> &geraete_index = std::nullopt);
};
