/*
 * Keeps one sleeping thread per processor the process may use and records each wake-up that came
 * too late as a span of absence. The constructor starts the threads, watch() fills the list of its
 * own processor, and away_ms() cuts the spans to the asked window and adds up their union. One
 * mutex guards all the lists; the destructor raises m_stop and joins.
 */
#include "host_watch.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <ctime>

namespace {

constexpr std::int64_t sleep_ns = 1000000;
constexpr std::int64_t late_ns = 2000000;

} // namespace

HostWatch::HostWatch()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // Without the list of processors no sleeper starts, and away_ms() gives 0.
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return;
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed))
            cpus.push_back(cpu);
    }
    // Sized before the first thread starts: the sleepers index into m_late, and growing it later
    // would move the lists under them.
    m_late.resize(cpus.size());
    for (std::size_t index = 0; index < cpus.size(); ++index)
        m_threads.emplace_back([this, cpu = cpus[index], index] { watch(cpu, index); });
}

HostWatch::~HostWatch()
{
    m_stop = true;
    for (std::thread &thread : m_threads)
        thread.join();
}

std::int64_t HostWatch::now_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void HostWatch::watch(int cpu, std::size_t index)
{
    cpu_set_t own;
    CPU_ZERO(&own);
    CPU_SET(cpu, &own);
    pthread_setaffinity_np(pthread_self(), sizeof own, &own);
    sched_param priority{};
    priority.sched_priority = sched_get_priority_min(SCHED_FIFO);
    // A refusal is only counted, for realtime(); the sleeper goes on at its ordinary priority.
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority) != 0)
        ++m_realtime_refused;
    const timespec pause{0, sleep_ns};
    while (!m_stop) {
        const std::int64_t due = now_ns() + sleep_ns;
        nanosleep(&pause, nullptr);
        const std::int64_t woke = now_ns();
        // The span starts at the due time, not at falling asleep. Asleep at 0 ms and awake at 4.5
        // ms, it was due at 1 ms, so 1 to 4.5 ms is noted; awake at 2.5 ms, it is 1.5 ms late and
        // nothing is.
        if (woke - due > late_ns) {
            const std::lock_guard lock(m_mutex);
            m_late[index].push_back({due, woke});
        }
    }
}

double HostWatch::away_ms(std::int64_t from_ns, std::int64_t to_ns) const
{
    if (to_ns <= from_ns)
        return 0.0;
    std::vector<Span> away;
    {
        const std::lock_guard lock(m_mutex);
        for (const std::vector<Span> &late : m_late) {
            // A processor's spans are disjoint and come in order: those ending after from_ns and
            // beginning before to_ns.
            const auto first = std::lower_bound(late.cbegin(), late.cend(), from_ns,
                                                [](const Span &span, std::int64_t at) { return span.to_ns <= at; });
            for (auto it = first; it != late.cend() && it->from_ns < to_ns; ++it)
                away.push_back({std::max(it->from_ns, from_ns), std::min(it->to_ns, to_ns)});
        }
    }
    // Where two processors were away at once, that time counts once.
    std::sort(away.begin(), away.end(), [](const Span &a, const Span &b) { return a.from_ns < b.from_ns; });
    std::int64_t total = 0;
    // The end of the time counted so far. Spans of 10 to 14 ms and 12 to 17 ms add 4 and then 3
    // ms, 7 in all; one lying wholly within counted time adds nothing.
    std::int64_t covered_to = from_ns;
    for (const Span &span : away) {
        const std::int64_t start = std::max(span.from_ns, covered_to);
        if (span.to_ns > start) {
            total += span.to_ns - start;
            covered_to = span.to_ns;
        }
    }
    return double(total) / 1e6;
}
