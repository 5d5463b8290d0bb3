#include "core/command_runner.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace {

// How often a running command's caller is asked whether it still wants it.
constexpr int kCancelCheckMs = 50;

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

class ProcessRunner : public CommandRunner
{
public:
    CommandResult run(const QString &program, const QStringList &arguments, int timeout_ms,
                      const std::function<bool()> &cancelled) override
    {
        const QString path = find_program(program);
        if (path.isEmpty())
            return {};
        QProcess process;
        QElapsedTimer running;
        running.start();
        process.start(path, arguments);
        if (!process.waitForStarted(timeout_ms))
            return {};
        process.closeWriteChannel();
        while (!process.waitForFinished(cancelled ? kCancelCheckMs : timeout_ms)
               && process.state() != QProcess::NotRunning) {
            const bool unwanted = cancelled && cancelled();
            if (unwanted || running.hasExpired(timeout_ms)) {
                process.kill();
                process.waitForFinished(1000);
                return finished_result(process, !unwanted, unwanted);
            }
        }
        return finished_result(process, false);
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
        auto *timer = new QTimer(process);
        auto timed_out = std::make_shared<bool>(false);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, process, [process, timed_out] {
            *timed_out = true;
            process->kill();
        });
        QObject::connect(process, &QProcess::finished, context, [process, timed_out, done] {
            const CommandResult result = finished_result(*process, *timed_out);
            process->deleteLater();
            done(result);
        });
        QObject::connect(process, &QProcess::errorOccurred, context, [process, done](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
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
    if (path.isEmpty() && !extra_dirs.isEmpty())
        path = QStandardPaths::findExecutable(name, extra_dirs);
    return path;
}

std::shared_ptr<CommandRunner> CommandRunner::production()
{
    return std::make_shared<ProcessRunner>();
}
