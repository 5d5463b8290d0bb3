#pragma once
// Finishes and intermediates of the heat that found no row of their timing index: the poll had
// not stored the start yet (the device's HTTP failed while its websocket stayed up, or the start
// came before the heat was chosen). Each waits for a fetch of the device's events that began after
// it arrived, whose merge may bring its start; what the merge leaves without a row is told, and
// its stamp stays in the event log and in the stamp picker.

#include "timing/intake.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>

class StampsWithoutStart
{
public:
    // Notes a stored impulse without a row; true when a fetch must begin for it (none under way).
    bool add(const StoredImpulse &stored);
    // A fetch of the device's events begins: it covers every stamp waiting so far. Its number.
    int fetch_begun();

    struct Settled
    {
        // Stamps the merge took into their rows.
        QList<QVariantMap> stored;
        // "Zielzeit ohne Start: Index 12, 10:32:05,123" for each stamp still without a row.
        QStringList without_start;
        // Stamps arrived since the fetch began wait for another.
        bool fetch_again = false;
    };
    // Fetch `number` ended, merged or not: what became of the stamps it covers.
    Settled fetch_ended(int number);

private:
    struct Waiting
    {
        Impulse impulse;
        Heat heat;
        // The fetch that covers it; 0 before one began.
        int fetch = 0;
    };
    QList<Waiting> m_waiting;
    int m_begun = 0;
    int m_ended = 0;
};
