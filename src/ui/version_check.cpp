/*
 * Asks for the latest versions in a pool thread and shows the outcome in the firmware field and
 * the status bar. schedule arms a single-shot timer; when it fires, a worker fetches the record,
 * and its result goes to check_latest_version, while an error arms the timer again with a longer
 * delay. Once the window is closing, the fetch, retry and result steps return at once.
 */
#include "ui/version_check.h"

#include "core/helper.h"
#include "core/q_worker.h"
#include "ui/shell/guarded.h"

#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QThreadPool>
#include <QVersionNumber>

namespace {

bool is_newer(const QString &latest, const QString &current)
{
    // Compares number by number, so 1.10.0 is newer than 1.9.0, which a text comparison would
    // deny. A latest text that does not start with a number is never newer.
    return QVersionNumber::compare(QVersionNumber::fromString(latest), QVersionNumber::fromString(current)) > 0;
}

} // namespace

VersionCheck::VersionCheck(QObject *parent, QThreadPool *pool, Hooks hooks, QLineEdit *firmware,
                           QStatusBar *status_bar, const QString &own_version)
    : QObject(parent), m_pool(pool), m_hooks(std::move(hooks)), m_firmware(firmware), m_status_bar(status_bar),
      m_own_version(own_version)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, guarded("fetch_latest_versions", [this] { fetch_latest_versions(); }));
}

void VersionCheck::schedule()
{
    m_hooks.start_timer(m_timer, first_delay_ms);
}

void VersionCheck::fetch_latest_versions()
{
    if (m_hooks.closing())
        return;
    // The worker gets its own copy of the function, so it does not reach into this object, which
    // may be gone by then.
    auto *worker = new Worker(QStringLiteral("get_latest_versions"),
                              [fetch = m_hooks.get_latest_versions] { return QVariant(fetch()); });
    connect(worker->is_signals, &WorkerSignals::result, this,
            guarded("check_latest_version", [this](const QVariant &value) { check_latest_version(value); }));
    connect(worker->is_signals, &WorkerSignals::error, this,
            guarded("retry_fetch_latest_version", [this] { retry_fetch_latest_version(); }));
    m_pool->start(worker);
}

void VersionCheck::retry_fetch_latest_version()
{
    // A retry armed while the window closes would fire into a window that is going away.
    if (quistor_latest_version || m_hooks.closing())
        return;
    m_hooks.start_timer(m_timer, retry_delay_ms);
}

void VersionCheck::check_latest_version(const QVariant &result)
{
    if (m_hooks.closing())
        return;
    // A value of another shape converts to an empty map and so to empty texts, which leave
    // everything as it was.
    const QVariantMap data = result.toMap().value(QStringLiteral("r")).toMap();
    const QString quistor = data.value(QStringLiteral("quistor")).toString();
    if (!quistor.isEmpty()) {
        // Stored before the field is updated, because add_firmware_version_notice reads it.
        quistor_latest_version = quistor;
        if (m_firmware)
            m_firmware->setText(add_firmware_version_notice(m_firmware->text()));
    }
    const QString velmor = data.value(QStringLiteral("velmor")).toString();
    if (!velmor.isEmpty()) {
        velmor_latest_version = velmor;
        if (is_newer(velmor, m_own_version) && m_status_bar)
            m_status_bar->addWidget(new QLabel(tr("Velmor Update verfügbar: %1 → %2").arg(m_own_version, velmor)));
    }
}

QString VersionCheck::add_firmware_version_notice(const QString &firmware_version) const
{
    // The upper bound keeps a notice from being added twice: even a text as short as "1.2 (⚠ 2)"
    // has 9 characters and comes back unchanged.
    if (!quistor_latest_version || firmware_version.size() < 3 || firmware_version.size() > 8)
        return firmware_version;
    if (is_newer(*quistor_latest_version, firmware_version))
        return firmware_version + " (⚠ " + *quistor_latest_version + ")";
    return firmware_version + tr(" (✅ aktuell)");
}
