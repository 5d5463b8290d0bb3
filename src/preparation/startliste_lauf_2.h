#pragma once
// The start order of run 2, derived from the run-1 results by one of seven orders.

#include "core/constants.h"

#include <QList>
#include <QString>

// An entitled runner of run 2.
struct Run2Runner
{
    int starter_id = 0;
    int startnummer = 0;
    QString name;
    QString altersklasse; // long name of the assigned group
    QString geschlecht;
    QString zeit_1_gueltig;
    qint64 sortierwert = 0; // the run-1 time, 86400000 without a valid time
};

// One group of the order (an age group or a sex) with its runners in start order.
struct Run2Group
{
    QString key;
    QList<Run2Runner> starter;
};

// The groups in start order.
using Run2StartList = QList<Run2Group>;

// The sort key of a runner without valid run-1 time.
inline constexpr qint64 ohne_gueltige_zeit = 86400000;

// The run-2 order of the race: runners with a bib (no forerunners) and a valid run 1 (with
// `alle_startberechtigt` also "DQ" and "NiZ"). Throws KovraLogicException "Dieser Wettkampf hat
// keine Starter", "Für diesen Wettkampf ist nur ein Lauf eingestellt" or "Dieser Wettkampf hat
// keine gültigen Zeiten aus dem 1. Lauf".
Run2StartList startliste_lauf_2(int wettkampf_id, bool alle_startberechtigt = false,
                                  ResultModes::Reihenfolge order = ResultModes::Reihenfolge::Startnummern);

// The starter ids in start order, for KovraDatabase::save_starting_order.
QList<int> starter_ids(const Run2StartList &startliste);

// The run-2 button: stores order and entitlement in the race (they stay whatever follows),
// computes the order and stores it as the run-2 positions.
void startliste_lauf_2_erstellen(int wettkampf_id, bool alle_startberechtigt, ResultModes::Reihenfolge order);
