#pragma once
// The general web-service client of the maker's download server, the RKM registration system
// and the Velmor live-timing service. Its operations block until the answer is there and run
// inside workers: each thread has its own network manager (the session) and waits in a local
// event loop. Every request and answer is written to "webservice_calls.log"; query values,
// credentials and keys never reach a log or an error text.

#include "core/http_exchange.h"
#include "core/orderedrecord.h"
#include "database/table_definitions_base.h"

#include <QList>
#include <QMap>
#include <QSslCertificate>
#include <QString>
#include <QVariant>

#include <utility>

class KovraConfig;

// One file part of a multipart POST.
struct KovraUpload
{
    QString file_name;
    QByteArray content;
};

struct KovraWebservicesSettings
{
    // PEM client certificate; its key is the same path with "-cert.pem" replaced by "-key.pem".
    QString client_certificate;
    // Whom users ask for access to the registration system.
    QString association_contact;
    // Trusted beside the system's authorities.
    QList<QSslCertificate> ca_certificates;
    int connect_timeout_ms = 3000;
    int read_timeout_ms = 3000;
    // The largest answer taken; a registration list of a big event takes well under a MB.
    qint64 max_answer_bytes = qint64(16) * 1024 * 1024;

    // The settings of this installation (build settings; the certificate in the data folder).
    static KovraWebservicesSettings installed();
};

class KovraWebservices
{
public:
    explicit KovraWebservices(const KovraConfig &config,
                              KovraWebservicesSettings settings = KovraWebservicesSettings::installed());

    // Sends `method` to `host` of the configuration section `system` + `path` and returns
    // {"elapsed": seconds until the answer's head (double), "r": parsed JSON} or
    // {"elapsed", "raw": text (text/plain) or bytes}. `body_data` (POST, PUT) is a text sent
    // unchanged or a map sent form-encoded; `files` makes a POST multipart with the map's entries
    // as further fields. Throws KovraConnectionError (no connection after one retry),
    // KovraApplicationError (error status, bad answer, read time-out, an answer past
    // `max_answer_bytes`, by default that of the settings) or KovraRuntimeException (missing
    // access data), each with a German text. The log shows an error answer's body cut to 2 KB.
    QVariantMap _do_request(const QString &path, const KovraQuery &url_params = {}, const QString &method = "GET",
                            const QVariant &body_data = QVariant(), const QString &system = QString(),
                            bool expect_json_response = true, const QMap<QString, KovraUpload> &files = {},
                            const QString &description = QString(), qint64 max_answer_bytes = 0) const;

    // The newest program and firmware versions ("r"); the answer is a few lines, so one past
    // max_version_answer_bytes is refused.
    QVariantMap get_latest_versions() const;
    static constexpr qint64 max_version_answer_bytes = 1024 * 1024;
    // The events of the registration system since the given year ("r": a list).
    QVariantMap meldesystem_get_veranstaltungen(int since_year) const;
    // The registrations of one event of the registration system ("r").
    QVariantMap meldesystem_get_meldungen(qlonglong veranstaltung) const;

    // The Velmor live-timing service (kovra_livetiming.cpp); each answer is the dictionary of
    // _do_request. Connects the race ("r": {"race_id": the service's id, above 0 when connected}).
    QVariantMap live_timing_connect(const TableWettkaempfe::Entity &wettkampf,
                                    const TableVeranstaltungen::Entity &veranstaltung,
                                    const QString &infotext = QString()) const;
    // Sends the runners of result rows ("r": {"success": true when accepted}).
    QVariantMap live_timing_send_times(qint64 race_id, const QList<OrderedRecord> &times) const;
    QVariantMap live_timing_disconnect(qint64 race_id) const;
    QVariantMap live_timing_delete(qint64 race_id) const;

    // Closes the calling thread's session; called once while the main window closes.
    void shutdown() const;

private:
    const KovraConfig &m_config;
    KovraWebservicesSettings m_settings;
};
