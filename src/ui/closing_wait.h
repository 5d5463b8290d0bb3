#pragma once
// The wait of a closing window for the threads that still hold its database file: the event loop
// runs on meanwhile (without the user's input, so nothing new starts), and once it has taken a
// second a box says in German what is awaited.

#include <QString>

#include <functional>

class QWidget;

namespace ClosingWait {

// Waits until `awaited` gives the empty text; it is asked every few milliseconds with the time
// waited so far and gives the line the box shows. True once nothing is awaited, false when
// `bound_ms` passed first.
bool wait(QWidget *parent, const std::function<QString(qint64 waited_ms)> &awaited, int bound_ms);

} // namespace ClosingWait
