#pragma once
// External commands (the WLAN probe, the tools that read the federation's race file) run through
// this seam, so tests can put their own answers in place of the platform's tools.
// Commands are started without a shell, from an argument list, by an absolute or looked-up path;
// a command that runs too long is killed and reported.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QObject;

struct CommandResult
{
    // False when the program was not found or could not be started.
    bool started = false;
    // True when the command was killed after its time-out.
    bool timed_out = false;
    // True when the command was killed because the caller no longer wanted it.
    bool cancelled = false;
    // True when the command was killed because its output went past the bound of run().
    bool output_too_large = false;
    int exit_code = -1;
    QByteArray standard_output;
    QByteArray standard_error;

    bool succeeded() const { return started && !timed_out && !cancelled && !output_too_large && exit_code == 0; }
};

class CommandRunner
{
public:
    virtual ~CommandRunner() = default;

    // Runs the command and waits for it: only for worker threads, never the GUI thread. While it
    // runs, `cancelled` (when given) is asked every few milliseconds; once it says so, the command
    // is killed. So is a command whose standard output or error output goes past
    // `max_output_bytes`: its output is read as it comes, never held beyond that.
    virtual CommandResult run(const QString &program, const QStringList &arguments, int timeout_ms,
                              const std::function<bool()> &cancelled = {},
                              qint64 max_output_bytes = default_max_output_bytes) = 0;
    // Far more than any tool the program runs ever writes.
    static constexpr qint64 default_max_output_bytes = qint64(64) * 1024 * 1024;

    // Starts the command and returns at once; `done` runs in the thread of `context` (which must
    // have an event loop) when the command ended, and not at all once `context` is gone.
    virtual void start(const QString &program, const QStringList &arguments, int timeout_ms, QObject *context,
                       std::function<void(const CommandResult &)> done) = 0;

    // The absolute path of `name`: itself when absolute, else found on PATH, else in one of
    // `extra_dirs` in their order; "" when it is nowhere.
    static QString find_program(const QString &name, const QStringList &extra_dirs = {});
    // Where the system keeps its administrator's tools, which a user's PATH often lacks.
    static inline const QStringList system_tool_dirs{QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")};

    // Runs real processes.
    static std::shared_ptr<CommandRunner> production();
};
