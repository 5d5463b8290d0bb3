#pragma once
// Folds the write-ahead log of the program's connections back into the database on a thread of
// its own. A checkpoint writes the database file through to the disk, which takes a tenth of a
// second and more on a busy disk; done by the commit that fills the log, as SQLite does by
// itself, it would hold the window in the middle of timing. The commit that takes the log past
// 500 pages hands the work on instead, and the checkpointer folds back on a connection of its own
// whatever no reader still needs. Only a log that grows on without a pause is folded back by the
// commit itself, at 900 pages, and never on the window's thread while the checkpointer runs:
// there a flush to the disk is a freeze.
//
// The checkpointer belongs to the application object: it is made with it and ends with it,
// after the checkpoint under way. Without a running application (before it is made, once it is
// gone) only the commit at 900 pages folds back.

struct sqlite3;

namespace WalCheckpointer {

// Takes the checkpoints of `connection` over from SQLite's own after every commit. The window's
// connection (`window_thread`) leaves them all to the checkpointer.
void take_over(sqlite3 *connection, bool window_thread = false);

// False while the checkpointer folds a log back, on a connection of its own to the file: the file
// must not be replaced meanwhile.
bool idle();

} // namespace WalCheckpointer
