#pragma once
// The background check for newer program and device firmware versions on the maker's download
// server: once, one second after start, and again every 5 minutes after a failure until the
// firmware version is known. Failures are never shown to the user.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <optional>

class QLineEdit;
class QStatusBar;
class QThreadPool;

class VersionCheck : public QObject
{
    Q_OBJECT

public:
    struct Hooks
    {
        // Runs in a worker, possibly after the window is gone: it must own what it uses.
        // Gives the answer record of the version file.
        std::function<QVariantMap()> get_latest_versions;
        std::function<bool()> closing;
        std::function<void(QTimer &, int interval_ms)> start_timer;
    };

    static constexpr int first_delay_ms = 1000;
    static constexpr int retry_delay_ms = 300000;

    // The notices go to `firmware` (the device's firmware line edit) and `status_bar`.
    VersionCheck(QObject *parent, QThreadPool *pool, Hooks hooks, QLineEdit *firmware, QStatusBar *status_bar,
                 const QString &own_version);

    // Arms the timer for the first check.
    void schedule();
    void fetch_latest_versions();
    void retry_fetch_latest_version();
    void check_latest_version(const QVariant &result);
    // The firmware version with " (⚠ latest)" or " (✅ aktuell)" once the latest version is known.
    QString add_firmware_version_notice(const QString &firmware_version) const;

    std::optional<QString> quistor_latest_version;
    std::optional<QString> velmor_latest_version;

private:
    QThreadPool *m_pool;
    Hooks m_hooks;
    QPointer<QLineEdit> m_firmware;
    QPointer<QStatusBar> m_status_bar;
    QString m_own_version;
    QTimer m_timer;
};
