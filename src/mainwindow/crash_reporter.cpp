/*
 * Turns errors into JSON reports and posts them over HTTP to a crash-report service. The
 * constructor splits the endpoint once into a key and a post address; until that succeeds
 * m_enabled stays false and capture() drops what it is given. capture() passes each error to
 * send(), which runs in the reporter's own thread and counts the request in m_pending until its
 * reply finishes. flush() watches that counter while it runs event loops, because replies are
 * delivered only through one.
 */
#include "mainwindow/crash_reporter.h"

#include "core/error_text.h"
#include "ui/shell/guarded.h"

#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <QUuid>

CrashReporter::CrashReporter(const QString &endpoint, const QString &release, const QString &environment,
                             QObject *parent)
    : QObject(parent), m_release(release), m_environment(environment)
{
    // An empty endpoint is the quiet way to switch reporting off: no warning, unlike a malformed
    // one.
    if (endpoint.isEmpty())
        return;
    static const QRegularExpression keyPattern(QStringLiteral("^[0-9a-fA-F]{32}$"));
    const QUrl url(endpoint, QUrl::StrictMode);
    // The project is the text after the last slash, so a path ending in a slash gives an empty
    // project and is refused below.
    const QString project = url.path().section(QLatin1Char('/'), -1);
    if (!url.isValid() || url.host().isEmpty() || !keyPattern.match(url.userName()).hasMatch()
        || project.isEmpty()) {
        // The endpoint holds the key: it is never written to the log.
        qWarning() << "crash reporting disabled: the crash-report endpoint is not valid";
        return;
    }
    m_key = url.userName();
    m_store_url.setScheme(url.scheme());
    m_store_url.setHost(url.host());
    m_store_url.setPort(url.port());
    // Whatever stands before the project is kept: "/42" becomes "/api/42/store/", and "/sub/42"
    // becomes "/sub/api/42/store/".
    const QString prefix = url.path().section(QLatin1Char('/'), 0, -2);
    m_store_url.setPath(prefix + QStringLiteral("/api/") + project + QStringLiteral("/store/"));
    m_enabled = true;
}

bool CrashReporter::enabled() const
{
    return m_enabled;
}

// Created on first use: the reporter exists before the application object.
QNetworkAccessManager *CrashReporter::network()
{
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    return m_network;
}

QUrl CrashReporter::store_url() const
{
    return m_store_url;
}

int CrashReporter::pending() const
{
    return m_pending;
}

void CrashReporter::capture(const QString &type, const QString &message)
{
    if (!enabled())
        return;
    // Network manager and m_pending belong to the reporter's thread and have no lock, so a call
    // from another thread is queued to it with copies of both texts.
    if (QThread::currentThread() == thread())
        send(type, message);
    else
        QMetaObject::invokeMethod(this, [this, type, message] { send(type, message); }, Qt::QueuedConnection);
}

void CrashReporter::send(const QString &type, const QString &message)
{
    const QJsonObject exception{{QStringLiteral("type"), type}, {QStringLiteral("value"), message}};
    const QJsonObject event{
        {QStringLiteral("event_id"), QUuid::createUuid().toString(QUuid::Id128)},
        {QStringLiteral("timestamp"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
        {QStringLiteral("platform"), QStringLiteral("native")},
        {QStringLiteral("level"), QStringLiteral("error")},
        {QStringLiteral("release"), m_release},
        {QStringLiteral("environment"), m_environment},
        {QStringLiteral("exception"),
         QJsonObject{{QStringLiteral("values"), QJsonArray{exception}}}},
    };
    QNetworkRequest request(m_store_url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("X-Sentry-Auth",
                         QStringLiteral("Sentry sentry_version=7, sentry_client=velmor, sentry_key=%1")
                             .arg(m_key)
                             .toLatin1());
    // A stalled transfer is aborted after five seconds and still emits finished, so it cannot hold
    // m_pending up for good.
    request.setTransferTimeout(5000);
    QNetworkReply *reply = network()->post(request, QJsonDocument(event).toJson(QJsonDocument::Compact));
    ++m_pending;
    // finished comes after success and failure alike, so each post is counted down once. The reply
    // is emitting this signal, hence deleteLater instead of delete.
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        --m_pending;
        if (reply->error() != QNetworkReply::NoError)
            qWarning().noquote() << "crash report not sent:" << reply->errorString();
        reply->deleteLater();
    });
}

bool CrashReporter::flush(int timeout_ms)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // Waits in slices of about 10 ms so that the counter and the time are checked again between
    // them. With a timeout of 0 no loop runs and the result just tells whether anything is
    // pending.
    while (m_pending > 0 && elapsed.elapsed() < timeout_ms) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return m_pending == 0;
}

QString CrashReporter::release_text(const QString &version)
{
    const QStringList platform{QSysInfo::kernelType(), QSysInfo::kernelVersion(),
                               QSysInfo::prettyProductName(), QSysInfo::currentCpuArchitecture()};
    return version + QStringLiteral(" on ") + platform.join(QLatin1Char('-'));
}

std::function<void(std::exception_ptr)> crash_report_handler(CrashReporter &reporter)
{
    // The reporter is captured by reference, so it must outlive the returned handler.
    return [&reporter](std::exception_ptr error) {
        reporter.capture(exception_type_name(error), exception_original(error));
    };
}
