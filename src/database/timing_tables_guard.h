#pragma once
// The one-writer rule of the timing tables: `zeiten`, `zeiten_log` and `ereignis_log` are written
// only on the connection of the intake's writer thread (IntakeWriter), which keeps and retries
// every race-day write in order. Every other connection of the access layer (the window's, the
// workers') carries this guard, an SQLite authorizer that sees each insert, update and delete the
// statement (or a trigger of a view it changes) would make in those tables when it is prepared.
// A debug build and the tests refuse such a statement at once ("not authorized", SQLITE_AUTH);
// a release build logs it and lets it run, so a path missed here costs the race office nothing.
//
// Only the update SQLite itself makes when a starter with times is deleted (`zeiten.starter_id`
// set to NULL by the foreign key) passes: the time stays, only its runner is gone. The schema
// manager works on a connection of its own and is not guarded.

struct sqlite3;

namespace TimingTablesGuard {

// Puts the guard on an open connection of the calling thread; the access layer does so for each.
void install(sqlite3 *connection);
// Takes it off again: for the intake writer's connection, and a test's database that plays its part.
void allow(sqlite3 *connection);

// From now on a release build refuses as well: the tests switch this on in their main.
void refuse_in_every_build();

// While it lives, the calling thread's connections may write the timing tables: a test sets up
// times directly, as the intake's writer would have stored them.
class SetUpRows
{
public:
    SetUpRows();
    ~SetUpRows();
    SetUpRows(const SetUpRows &) = delete;
    SetUpRows &operator=(const SetUpRows &) = delete;
};

} // namespace TimingTablesGuard
