/*
 * Routes the messages of Qt's logging functions, process-wide, into a main log file, the file of a
 * matching category and standard output. setup() builds a complete state, then swaps it in under
 * the mutex; handle_message() uses it under the same mutex for each record, and shutdown()
 * restores the earlier handler and destroys the state. Without a state the handler drops messages
 * and set_debug() does nothing.
 */
#include "core/logs.h"

#include "core/rotating_log_file.h"

#include <QMutex>

#include <array>
#include <cstdio>
#include <memory>

Q_LOGGING_CATEGORY(lcWebsocketEvents, "websocket_events")
Q_LOGGING_CATEGORY(lcWebserviceCalls, "webservice_calls")
Q_LOGGING_CATEGORY(lcSlowQueries, "slow_queries")

namespace {

struct NamedLog
{
    const char *category;
    std::unique_ptr<RotatingLogFile> file;
};

struct LogState
{
    KovraLogs::Clock clock;
    bool to_stdout = true;
    bool debug = false;
    std::unique_ptr<RotatingLogFile> main;
    std::array<NamedLog, 3> named;
    QtMessageHandler previous = nullptr;
};

// The message handler is process-wide by nature, so is its state; the mutex keeps records whole.
QMutex g_mutex;
std::unique_ptr<LogState> g_state;
// Per thread, since another thread's message has to wait for the mutex, not be dropped.
thread_local bool t_in_handler = false;

const char *level_name(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "DEBUG";
    case QtInfoMsg:
        return "INFO";
    case QtWarningMsg:
        return "WARNING";
    case QtCriticalMsg:
        return "ERROR";
    case QtFatalMsg:
        return "CRITICAL";
    }
    return "INFO";
}

void handle_message(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // A message raised while writing a record (a file warning of Qt) must not write into it.
    if (t_in_handler)
        return;
    // Set before locking: QMutex is not recursive, so a nested message of this thread would wait
    // for itself.
    t_in_handler = true;
    QMutexLocker lock(&g_mutex);
    if (g_state && (type != QtDebugMsg || g_state->debug)) {
        // One reading serves the stamp and the files' turnover, so they judge the day by the same
        // time the record shows.
        const QDateTime now = g_state->clock();
        const QString asctime = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss,zzz"));
        const QByteArray text = message.toUtf8();
        const QByteArray time = asctime.toLatin1();
        const QByteArray mainRecord = time + ' ' + level_name(type) + ' ' + text + '\n';
        for (NamedLog &named : g_state->named)
            if (context.category && qstrcmp(context.category, named.category) == 0)
                named.file->write(time + ' ' + text + '\n', now);
        // What the main log cannot take reaches the terminal's error stream at least.
        if (!g_state->main->write(mainRecord, now)) {
            std::fwrite(mainRecord.constData(), 1, size_t(mainRecord.size()), stderr);
            std::fflush(stderr);
        }
        if (g_state->to_stdout) {
            std::fwrite(mainRecord.constData(), 1, size_t(mainRecord.size()), stdout);
            std::fflush(stdout);
        }
    }
    t_in_handler = false;
}

} // namespace

namespace KovraLogs {

void setup(const QString &data_path, const Options &options)
{
    // Built outside the lock: a file that cannot be opened throws here, with the handler and any
    // earlier state left as they were.
    auto state = std::make_unique<LogState>();
    state->clock = options.clock ? options.clock : [] { return QDateTime::currentDateTime(); };
    state->to_stdout = options.to_stdout;
    const QDateTime now = state->clock();
    state->main = std::make_unique<RotatingLogFile>(data_path + QStringLiteral("/kovra.log"), now);
    const std::array<const char *, 3> categories = {"websocket_events", "webservice_calls", "slow_queries"};
    for (size_t i = 0; i < categories.size(); ++i) {
        state->named[i].category = categories[i];
        state->named[i].file = std::make_unique<RotatingLogFile>(
            data_path + QLatin1Char('/') + QLatin1String(categories[i]) + QStringLiteral(".log"), now);
    }
    QMutexLocker lock(&g_mutex);
    // On a repeated setup() handle_message is already installed; installing it again would return
    // it as its own predecessor, and shutdown() could not give back the original handler.
    if (g_state)
        state->previous = g_state->previous;
    else
        state->previous = qInstallMessageHandler(handle_message);
    g_state = std::move(state);
}

// Each setup() starts with debug off, so this has to follow it.
void set_debug(bool on)
{
    QMutexLocker lock(&g_mutex);
    if (g_state)
        g_state->debug = on;
}

void shutdown()
{
    QMutexLocker lock(&g_mutex);
    if (!g_state)
        return;
    qInstallMessageHandler(g_state->previous);
    g_state.reset();
}

} // namespace KovraLogs
