#pragma once
// Starts work on a worker once the window has handled what its thread has queued so far, the
// repaint of the change that made the work included. A large free started at once would run
// beside that repaint: it takes a processor from the fill jobs the repaint waits for, and holds
// the memory lock the repaint allocates from.

#include <QString>

#include <functional>

class QObject;
class QThreadPool;

// `job` runs on `pool` after the repaint. When `context` goes first, `job` never runs and what it
// holds is freed with `context`.
void start_after_paint(QObject *context, QThreadPool &pool, const QString &name, std::function<void()> job);
