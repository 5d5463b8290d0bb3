/*
 * Runs external programs through QProcess, either blocking with a poll loop or driven by signals
 * from the event loop. Both ways look the program up first, close its standard input and turn the
 * ended process into a CommandResult. The blocking way also watches a cancel callback and an
 * output bound; the other has only the time-out and reports through a callback tied to a context
 * object.
 */
#include "core/command_runner.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace {

// How often a running command's caller is asked whether it still wants it.
constexpr int kCancelCheckMs = 50;

// Reads whatever output is still buffered in the process. The exit code counts only for a normal
// end: a tool that exits with 3 gives 3, but one that crashed or was killed for time or by the
// caller gives -1.
CommandResult finished_result(QProcess &process, bool timed_out, bool cancelled = false)
{
    CommandResult result;
    result.started = true;
    result.timed_out = timed_out;
    result.cancelled = cancelled;
    result.exit_code = (timed_out || cancelled || process.exitStatus() != QProcess::NormalExit) ? -1 : process.exitCode();
    result.standard_output = process.readAllStandardOutput();
    result.standard_error = process.readAllStandardError();
    return result;
}

// Takes what the process wrote since the last call; false once either output went past `max_bytes`.
bool take_output(QProcess &process, CommandResult &result, qint64 max_bytes)
{
    result.standard_output += process.readAllStandardOutput();
    result.standard_error += process.readAllStandardError();
    return result.standard_output.size() <= max_bytes && result.standard_error.size() <= max_bytes;
}

// Holds no state of its own: each call creates its own QProcess, so one instance can serve several
// callers.
class ProcessRunner : public CommandRunner
{
public:
    CommandResult run(const QString &program, const QStringList &arguments, int timeout_ms,
                      const std::function<bool()> &cancelled, qint64 max_output_bytes) override
    {
        // Looked up without extra directories, so a caller that needs system_tool_dirs must call
        // find_program itself and pass the absolute path.
        const QString path = find_program(program);
        if (path.isEmpty())
            return {};
        QProcess process;
        QElapsedTimer running;
        // Started before the process, so the time spent on starting counts towards timeout_ms as
        // well.
        running.start();
        process.start(path, arguments);
        if (!process.waitForStarted(timeout_ms))
            return {};
        // A command that reads its standard input sees the end at once instead of waiting until
        // the time-out.
        process.closeWriteChannel();
        CommandResult output;
        // Woken by every piece of output, so what the command writes is taken as it comes.
        while (process.state() != QProcess::NotRunning) {
            process.waitForReadyRead(kCancelCheckMs);
            const bool within = take_output(process, output, max_output_bytes);
            const bool unwanted = cancelled && cancelled();
            if (!within || unwanted || running.hasExpired(timeout_ms)) {
                process.kill();
                // Gives the killed process up to a second to end, so that its exit status and last
                // output can be collected.
                process.waitForFinished(1000);
                // The time-out is blamed only when neither other reason holds: a command that is
                // cancelled just as its time runs out is reported as cancelled, not as timed out.
                CommandResult result = finished_result(process, within && !unwanted, unwanted);
                result.output_too_large = !within;
                // What came up to the bound, for the caller's message.
                result.standard_output = output.standard_output.left(max_output_bytes);
                result.standard_error = output.standard_error.left(max_output_bytes);
                return result;
            }
        }
        // The process may have written more between the last read in the loop and its end, so both
        // outputs are drained and checked against the bound once more.
        const bool within = take_output(process, output, max_output_bytes);
        CommandResult result = finished_result(process, false);
        result.standard_output = std::move(output.standard_output);
        result.standard_error = std::move(output.standard_error);
        if (!within) {
            result.output_too_large = true;
            // The command may have ended by itself with 0 here; -1 keeps a cut-off output from
            // looking like a complete one.
            result.exit_code = -1;
            result.standard_output.truncate(max_output_bytes);
            result.standard_error.truncate(max_output_bytes);
        }
        return result;
    }

    void start(const QString &program, const QStringList &arguments, int timeout_ms, QObject *context,
               std::function<void(const CommandResult &)> done) override
    {
        const QString path = find_program(program);
        if (path.isEmpty()) {
            // Reported from the event loop, as a started command would be.
            QTimer::singleShot(0, context, [done] { done({}); });
            return;
        }
        // The process belongs to `context`: if that goes first, the process is killed with it.
        auto *process = new QProcess(context);
        // A child of the process, so it disappears with it and cannot fire for a process that is
        // gone.
        auto *timer = new QTimer(process);
        auto timed_out = std::make_shared<bool>(false);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, process, [process, timed_out] {
            *timed_out = true;
            // Only kills; the result is reported by the finished handler, which reads the shared
            // flag. That way `done` is called once.
            process->kill();
        });
        QObject::connect(process, &QProcess::finished, context, [process, timed_out, done] {
            const CommandResult result = finished_result(*process, *timed_out);
            process->deleteLater();
            done(result);
        });
        QObject::connect(process, &QProcess::errorOccurred, context, [process, done](QProcess::ProcessError error) {
            // Only a failed start comes without a finished signal. A crash, including the kill
            // above, is followed by finished, so reporting it here would call `done` twice.
            if (error != QProcess::FailedToStart)
                return;
            // Deferred, because the process is still emitting this signal, and because a failure
            // reported from within start() must leave process and timer valid for the lines below.
            process->deleteLater();
            done({});
        });
        process->start(path, arguments);
        process->closeWriteChannel();
        timer->start(timeout_ms);
    }
};

} // namespace

QString CommandRunner::find_program(const QString &name, const QStringList &extra_dirs)
{
    if (QFileInfo(name).isAbsolute())
        return QFileInfo(name).isExecutable() ? name : QString();
    QString path = QStandardPaths::findExecutable(name);
    // The extra directories are a fallback, so a program on PATH wins over one of the same name
    // there. An empty list is not passed on, as findExecutable would take it to mean PATH again.
    if (path.isEmpty() && !extra_dirs.isEmpty())
        path = QStandardPaths::findExecutable(name, extra_dirs);
    return path;
}

std::shared_ptr<CommandRunner> CommandRunner::production()
{
    return std::make_shared<ProcessRunner>();
}
