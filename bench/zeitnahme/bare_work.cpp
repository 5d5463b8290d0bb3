/*
 * Times a fixed piece of string work on a thread of its own and answers for the median over a span
 * of time. The constructor starts run(), which appends one reading per piece; median_ms() picks
 * readings by their time of completion. Both share m_pieces under m_mutex, and the destructor ends
 * the loop through m_stop before joining.
 */
#include "bare_work.h"

#include "host_watch.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <unordered_map>

namespace {

constexpr auto period = std::chrono::milliseconds(200);
constexpr int names = 3000;

double thread_cpu_ms()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// About a millisecond of what a window does with a heat's rows: names built, sorted and indexed.
std::size_t piece()
{
    std::vector<std::string> rows;
    rows.reserve(names);
    // 7919 and 3000 have no common factor, so each number below 3000 comes up once, in scattered
    // order: 0, 1919, 838, 2757. The sort thus gets unsorted rows without duplicates.
    for (int i = 0; i < names; ++i)
        rows.push_back("Läuferin " + std::to_string((i * 7919) % names) + " SC Oberstdorf");
    std::sort(rows.begin(), rows.end());
    std::unordered_map<std::string, int> index;
    for (int i = 0; i < names; ++i)
        index.emplace(rows[std::size_t(i)], i);
    std::size_t found = 0;
    for (int i = 0; i < names; i += 3)
        found += index.count("Läuferin " + std::to_string(i) + " SC Oberstdorf");
    return found;
}

} // namespace

BareWork::BareWork() : m_thread([this] { run(); }) {}

BareWork::~BareWork()
{
    {
        // Set under the mutex, so that the change cannot fall between run()'s look at m_stop and
        // its sleep, where the wake-up would be lost.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

double BareWork::median_ms(std::int64_t from_ns, std::int64_t to_ns) const
{
    std::vector<double> times;
    {
        std::lock_guard lock(m_mutex);
        for (const auto &[at_ns, ms] : m_pieces) {
            if (at_ns >= from_ns && at_ns <= to_ns)
                times.push_back(ms);
        }
    }
    if (times.empty())
        return 0.0;
    // With an even count this is the upper of the two middle values: of 4 readings, the third
    // smallest.
    std::nth_element(times.begin(), times.begin() + std::ptrdiff_t(times.size() / 2), times.end());
    return times[times.size() / 2];
}

void BareWork::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_wake.wait_for(lock, period, [this] { return m_stop; })) {
        // The piece runs unlocked, so median_ms() and the destructor need not wait for it.
        lock.unlock();
        const double before = thread_cpu_ms();
        const std::size_t found = piece();
        const double ms = thread_cpu_ms() - before;
        lock.lock();
        if (found > 0)
            m_pieces.emplace_back(HostWatch::now_ns(), ms);
    }
}
