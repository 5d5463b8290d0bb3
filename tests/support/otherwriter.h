#pragma once
// Another connection to the database, on a thread of its own: it commits a row every millisecond
// until it is stopped, or, with `hold_ms`, holds the write lock once for that long, as an import's
// store does.

#include <QString>

#include <atomic>
#include <thread>

class OtherWriter
{
public:
    explicit OtherWriter(const QString &path, int hold_ms = 0);
    ~OtherWriter();
    OtherWriter(const OtherWriter &) = delete;
    OtherWriter &operator=(const OtherWriter &) = delete;
    void stop();
    bool held() const { return m_held; }
    bool released() const { return m_released; }
    int commits() const { return m_commits; }

private:
    void run(const QString &path, int hold_ms);

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_held{false};
    std::atomic<bool> m_released{false};
    std::atomic<int> m_commits{0};
    std::thread m_thread;
};
