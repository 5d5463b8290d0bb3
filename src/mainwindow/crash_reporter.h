#pragma once
// Sends unhandled errors to the maker's crash-report service. The endpoint comes from the build
// settings in the form "https://<32 hex digit key>@<host>/<project>"; an empty or malformed
// endpoint sends nothing. Reports go out asynchronously; `flush` waits for them at shutdown.

#include <QObject>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>

class QNetworkAccessManager;

class CrashReporter : public QObject
{
    Q_OBJECT

public:
    CrashReporter(const QString &endpoint, const QString &release, const QString &environment,
                  QObject *parent = nullptr);

    bool enabled() const;
    // Where reports are posted (empty when disabled); it carries no key.
    QUrl store_url() const;
    // Queues one report; may be called from any thread, it is sent from the GUI thread.
    void capture(const QString &type, const QString &message);
    // Waits until every queued report is sent or `timeout_ms` has passed; true when none is left.
    bool flush(int timeout_ms);
    int pending() const;

    // The program version, " on " and the platform: system name, release, version and machine.
    static QString release_text(const QString &version);

private:
    void send(const QString &type, const QString &message);
    QNetworkAccessManager *network();

    QString m_key;
    QUrl m_store_url;
    QString m_release;
    QString m_environment;
    QNetworkAccessManager *m_network = nullptr;
    bool m_enabled = false;
    int m_pending = 0;
};

// The exception handler that reports an unhandled error through `reporter`.
std::function<void(std::exception_ptr)> crash_report_handler(CrashReporter &reporter);
