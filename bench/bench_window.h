#pragma once
// What the benchmarks that start the program's context share: the context itself on a temporary
// data folder, and the figures they print.

#include "core/app_context.h"
#include "support/tempdatafolder.h"
#include "ui/shell/kovra_application.h"

#include <QList>
#include <QLoggingCategory>

#include <algorithm>
#include <ctime>

// The program's context, offscreen unless a platform is asked for, on a temporary data folder,
// with the log quiet but for errors: per-statement and per-event lines would dominate the figures,
// and on a busy machine every long statement would be reported as slow.
class BenchContext
{
public:
    BenchContext(int &argc, char **argv)
        : m_offscreen(prefer_offscreen()), m_context(std::make_unique<KovraApplication>(argc, argv))
    {
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    }

    VelmorAppContext &app() { return m_context; }

private:
    static bool prefer_offscreen()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return true;
    }

    bool m_offscreen;
    TempDataFolder m_home;
    VelmorAppContext m_context;
};

// The value below which `share` of the values lie (0.5: the median).
inline double percentile(QList<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values.at(std::min<qsizetype>(values.size() - 1, qsizetype(double(values.size()) * share)));
}

inline double median(QList<double> values)
{
    return percentile(std::move(values), 0.5);
}

// Processor time of this thread in milliseconds: other work on a shared machine does not count.
inline double cpu_ms()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}
