#pragma once
// The speed of the run's processors through the run. The host's other guests slow this guest by
// minutes at a time (a busy neighbour on the same core or memory takes a tenth or more), and the
// window's processor time per finish grows and shrinks with it. A thread of the run does the same
// piece of work, strings sorted and looked up as a table's names are, every 200 ms and notes its
// processor time: a block of finishes is judged beside what that work cost while it ran.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class BareWork
{
public:
    BareWork();
    ~BareWork();
    BareWork(const BareWork &) = delete;
    BareWork &operator=(const BareWork &) = delete;

    // The median processor time in ms of the pieces done within [from_ns, to_ns] of the steady
    // clock (HostWatch::now_ns()); 0 if none.
    double median_ms(std::int64_t from_ns, std::int64_t to_ns) const;

private:
    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    // When each piece was done, and its processor time in ms.
    std::vector<std::pair<std::int64_t, double>> m_pieces;
    std::thread m_thread;
};
