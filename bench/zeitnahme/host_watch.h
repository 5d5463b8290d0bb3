#pragma once
// Tells the time the host took a processor of this run. This guest has no steal accounting: while
// the host runs something else on a processor, the guest's clock keeps running for the thread it
// had on it, and that time counts as the thread's processor time (and a stall of the window's
// there, as time it ran). A sleeper on each processor of the run, at real-time priority where
// allowed, wakes every millisecond; a wake-up more than 2 ms late says its processor ran nothing of
// the guest's meanwhile. The window may have been on any of them, so the time any one was away is
// time the window's figures may hold of the host's.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class HostWatch
{
public:
    HostWatch();
    ~HostWatch();
    HostWatch(const HostWatch &) = delete;
    HostWatch &operator=(const HostWatch &) = delete;

    // Nanoseconds on the steady clock, the time base of away_ms().
    static std::int64_t now_ns();
    // False when a sleeper could not get real-time priority: then the guest's own threads make it
    // late too, and more of the run counts as disturbed.
    bool realtime() const { return m_realtime_refused.load() == 0; }
    // The milliseconds within [from_ns, to_ns] in which a processor of the run was away.
    double away_ms(std::int64_t from_ns, std::int64_t to_ns) const;

private:
    struct Span
    {
        std::int64_t from_ns;
        std::int64_t to_ns;
    };

    void watch(int cpu, std::size_t index);

    mutable std::mutex m_mutex;
    // Per processor its late wake-ups, in the order they came.
    std::vector<std::vector<Span>> m_late;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_realtime_refused{0};
    std::vector<std::thread> m_threads;
};
