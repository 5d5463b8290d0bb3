#pragma once
// The client of the Startwerk portal's live timing: one CGI address on the portal's web host
// with the functions Login, SendFile and GetTN. The client keeps the login, the chosen race, the
// live-timing settings and the progress of the uploads, in memory only.
//
// Its operations block and run as jobs on the portal's own one-thread pool (create_swlt_pool),
// so uploads reach the portal in the order they were started. The GUI thread reads and changes
// the state between jobs; the state sits behind one mutex that is never held during a call.

#include "core/http_exchange.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QTime>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

// The login and the live-timing settings.
struct SwltStruct
{
    // The last portal reply ("ok" after a successful login) or the last error text.
    QString Fehlermeldung;
    int AnzVeranst = 0;
    // The competition's races in the portal's order.
    QStringList Veranstaltungen;
    // Competition number (may have leading zeros).
    QString Bewerb;
    QString Password;
    // The chosen race: its 1-based position in Veranstaltungen.
    QString VeranstNr;
    QString Durchgaenge;
    // "best" or "add".
    QString TypZeiten;
    // "Kategorie".
    QString Gruppierung;
    QString Token;
    QString InfoText;

    // A JSON object of the fields in their order, without Password and Token, for the debug pane.
    QString text() const;
};

// One participant registered at the portal, as texts received.
struct SwTeilnehmer
{
    QString codenr;
    QString name; // surname
    QString vorname;
    QString geschlecht;
    QString jahrgang;
    QString verein;
    QString verband;
};

// The answer to the last participant fetch.
struct SwtnStruct
{
    // "ok", the portal's reply or an error text.
    QString Fehlermeldung;
    int AnzTeilnehmer = 0;
    QList<SwTeilnehmer> Teilnehmer;

    // A JSON object with the participants as nested objects.
    QString text() const;
};

// The progress of the uploads for the logged-in competition.
struct SwltStatus
{
    // Empty while logged out.
    QString logged_in_bewerb;
    bool config_sent = false;
    bool klassen_sent = false;
    bool teilnehmer_sent = false;
    bool startliste_sent = false;

    // Logged in and every upload done: run times may flow.
    bool is_ready() const;
    // Throws KovraApplicationError naming the first missing step.
    void assert_ready() const;
};

// The files the portal takes, written with line feeds (the upload turns them into "°").
namespace SwltDateien {

// "Durchgaenge|TypZeiten|Gruppierung|-|InfoText".
QString bewerb(const SwltStruct &daten);
// The two category lines and one class line per row (keys wettkampf_altersklassen_id and
// wettkampf_altersklasse, in start order), numbered from 1.
QString klassen(const QVariantList &rows);
// One line of eleven fields per row (keys geschlecht, wettkampf_altersklassen_id, starter_id,
// startnummer, name, jahrgang, verband, verein).
QString teilnehmer(const QVariantList &rows);
// The run, "!" and the starter ids one per line.
QString stali(const QString &dg, const QString &daten);
// One time line per times row (keys starter_id, gueltig, zeit, geraete_datum_start), the line
// "9000000,01" part for every runner on course without a row, and the trailer with `jetzt`.
QString zeiten(const QVariantList &rows, const QList<int> &auf_strecke, const QTime &jetzt);

} // namespace SwltDateien

// The login reply with its token replaced by "***", for showing it.
QString swlt_mask_token(const QString &reply);

class SwltWebservices
{
public:
    static inline const QString cgi_path = QStringLiteral("/cgi-bin/lt.cgi");

    // `host`: scheme and host of the portal (the build setting unless a test names its fake).
    explicit SwltWebservices(const QString &host = default_host(), const HttpExchange::Options &options = {});
    SwltWebservices(const SwltWebservices &) = delete;
    SwltWebservices &operator=(const SwltWebservices &) = delete;

    static QString default_host();

    // Each returns {"elapsed": seconds, "headers": map, "raw": reply text, "type": "data" or
    // "teilnehmer"} or throws KovraConnectionError (no connection) or KovraApplicationError
    // (everything else, the checks included), with a German text.

    // Logs in; "ok" keeps token, races, number and password; any other reply logs out. A login to
    // another competition starts the progress afresh. "raw" holds the reply with its token masked.
    QVariantMap login_live_timing(const QString &bewerbs_nr, const QString &passwort);
    // Uploads "Bewerb.txt" and, when the portal answered exactly "ok", "Info.txt".
    QVariantMap start_live_timing();
    QVariantMap send_klassen(const QString &daten);
    QVariantMap send_teilnehmer(const QString &daten);
    QVariantMap send_startliste(const QString &dg, const QString &daten);
    // Only once is_ready().
    QVariantMap send_zeiten(const QString &dg, const QString &daten);
    QVariantMap send_info();
    QVariantMap send_file(const QString &bewerbs_nr, const QString &veranst_nr, const QString &datei,
                          const QString &dateiinhalt, const QString &description);
    // The participants of Bewerb and VeranstNr land in swlt_teilnehmer().
    QVariantMap get_teilnehmer();

    // Copies of the state, taken under the lock.
    SwltStruct swlt_data() const;
    SwtnStruct swlt_teilnehmer() const;
    SwltStatus status() const;
    bool is_ready() const;
    // Changes the settings and the race (GUI thread, between jobs).
    void update_data(const std::function<void(SwltStruct &)> &change);

private:
    // Posts the form fields and waits (`shown`: the function as the calls log names it); a failed
    // connection throws KovraConnectionError with `prefix`, a read time-out comes back as such.
    HttpExchange::Result post(const QString &shown, const KovraQuery &fields, const QString &prefix) const;
    QVariantMap upload(const QString &datei, const QString &dateiinhalt, const QString &description);
    // An upload whose progress `flag` the portal's exact "ok" sets (and anything else clears).
    QVariantMap upload_step(const QString &datei, const QString &dateiinhalt, const QString &description,
                            bool SwltStatus::*flag);

    const QString m_host;
    const HttpExchange::Options m_options;
    mutable QMutex m_mutex;
    SwltStruct m_data;
    SwtnStruct m_teilnehmer;
    SwltStatus m_status;
};

// The pool of the portal jobs: one thread that lives as long as the pool (so the connection to
// the portal stays open). Not a child of any window.
std::unique_ptr<QThreadPool> create_swlt_pool();

// The automatic run-time uploads after the impulses: the first failure is shown in a box, later
// ones only update the feed's state line, until an upload succeeds again. GUI thread.
class SwltAutoSendReport
{
public:
    // True when this failure is to be shown in a box.
    bool failed(const QDateTime &when, const QString &text);
    void succeeded(const QDateTime &when);

    bool failing() const { return m_failing; }
    // "übertragen um 14:05:06", or after a failure "fehlgeschlagen um …: <text> (zuletzt
    // übertragen um …)"; "" before the first upload.
    QString state_text() const;

private:
    bool m_failing = false;
    QDateTime m_last_success;
    QDateTime m_last_failure;
    QString m_failure_text;
};
