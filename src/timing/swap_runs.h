#pragma once
// The runs among which the finish stamp of a run can be exchanged: built from the device's
// neighbour stamps, with bib and name from the timing results, in finish order.

#include <QList>
#include <QString>
#include <QVariant>

struct SwapStamp
{
    // The device stamp in 1/10000 s since midnight, 0 without a stamp.
    qlonglong millis = 0;
    // The time of day rounded to hundredths, "HH:MM:SS.cc"; empty without a stamp.
    QString daytime;
    // The stamp's moment in whole seconds since 1970 as the device sent it; empty without a stamp.
    QString unixtime;
    // The device date-time as the timing log keeps it ("YYYY-MM-DD HH:MM:SS.mmm", the date from
    // `unixtime`); empty without a stamp.
    QString device_time;
};

struct SwapRun
{
    // The timing index as sent; "-1" for a stamp of no run.
    QString index;
    QString stnr;
    QString name;
    SwapStamp start;
    SwapStamp stop;
};

// A row of the heat's times: its timing index, bib, name and start stamp (0 without one).
struct SwapResultRow
{
    QString tindex;
    QString bib;
    QString name;
    qlonglong start = 0;
};

struct SwapRuns
{
    // Runs without a finish first, then by the finish's time of day.
    QList<SwapRun> runs;
    // The row of the run whose finish stamp is to be exchanged.
    int reference = -1;
};

namespace FinishStampSwap {

// Builds the runs from the JSON object of the neighbour answer. Each timing index is one run,
// each stamp of index -1 a run of its own; start and finish come from stations 1 and 128, a
// later stamp replacing an earlier; bib and name from the row of that index with the run's start
// (the index counts anew after a device reset, so an older row of it is another runner's), or,
// for a run without a start, from the first row of that index (the rows newest first).
// Throws KovraRuntimeException when the answer has no stamps, the reference index is empty, or
// no run has it.
SwapRuns build(const QVariant &answer, const QList<SwapResultRow> &results, const QString &reference_index);

// "H:M:S.fraction" rounded to hundredths as "HH:MM:SS.cc", the carry going up into the hours;
// any other text unchanged.
QString rounded_daytime(const QString &time_of_day);

} // namespace FinishStampSwap
