/*
 * Turns failures from exceptions, SQLite, the file system and the network into sentences for the
 * user. Each source has its own entry function, which picks the sentence by type, by code or by
 * matching the English text. A database error goes first by its extended code, then by its primary
 * code, and for a plain statement error by SQLite's wording. Database and file texts that cannot
 * be classified are mostly passed on or replaced by a general sentence, so a caller gets something
 * to show in either case.
 */
#include "core/error_text.h"

#include "core/exceptions.h"
#include "core/helper.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QtDebug>

#include <new>

#include <sqlite3.h>

// Rethrows the stored exception so that the catch clauses can sort it by type. The pointer must
// hold an exception, as rethrowing a null one is undefined. A KovraError already carries a text
// for the user and is returned as it is, without a log entry.
QString exception_text(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const KovraError &e) {
        // Returned by value, so the text outlives the exception object.
        return e.message;
    } catch (const std::bad_alloc &e) {
        // The sentence returned below drops the technical text, so the log is the place that keeps
        // it. This clause must stay before the one for std::exception, the base class of
        // std::bad_alloc, which would otherwise catch it.
        qWarning().noquote() << QStringLiteral("Fehler: ") + QString::fromUtf8(e.what());
        return tr("Für diesen Vorgang reicht der Arbeitsspeicher nicht aus.");
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Fehler: ") + QString::fromUtf8(e.what());
        return tr("Im Programm ist ein unerwarteter Fehler aufgetreten (Einzelheiten in der Datei kovra.log).");
    } catch (...) {
        return tr("Unbekannter Fehler");
    }
}

// Sorts like exception_text but keeps the technical text of a standard exception and logs nothing,
// for callers that need the cause itself.
QString exception_original(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const KovraError &e) {
        return e.message;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return tr("Unbekannter Fehler");
    }
}

namespace {

// What a row of the table is, for "… ist bereits eingetragen".
QString duplicate_text(const QString &original)
{
    // "UNIQUE constraint failed: wettkaempfer.veranstaltungs_id, wettkaempfer.name, ..."
    static const QRegularExpression table(QStringLiteral("constraint failed: ([A-Za-z_0-9]+)\\."));
    // "UNIQUE constraint failed: starter.id" gives "starter". When the text names no table the
    // capture is empty, no comparison below holds and the general sentence at the end is used.
    const QString name = table.match(original).captured(1);
    if (name == QLatin1String("wettkaempfer"))
        return tr("Diese Person ist bereits eingetragen (gleicher Name, Vorname, Jahrgang und Verein in dieser "
                  "Veranstaltung).");
    if (name == QLatin1String("starter"))
        return tr("Diese Person ist bereits als Starter dieses Rennens eingetragen.");
    if (name == QLatin1String("veranstaltungen"))
        return tr("Diese Veranstaltung ist bereits eingetragen.");
    if (name == QLatin1String("wettkaempfe"))
        return tr("Dieses Rennen ist in der Veranstaltung bereits eingetragen.");
    if (name == QLatin1String("wettkampf_altersklassen") || name == QLatin1String("altersklassen_vorlagen")
        || name == QLatin1String("altersklassen"))
        return tr("Diese Altersklasse ist bereits eingetragen.");
    if (name == QLatin1String("startreihenfolge"))
        return tr("Diese Startposition ist bereits vergeben.");
    if (name == QLatin1String("dsv_punktelisten") || name == QLatin1String("dsv_punkte"))
        return tr("Dieser Eintrag der Punkteliste ist bereits vorhanden.");
    return tr("Dieser Eintrag ist bereits vorhanden.");
}

// The column named by "NOT NULL constraint failed: table.column".
QString column_of(const QString &original)
{
    // The table name is matched but not captured: "NOT NULL constraint failed: starter.name" gives
    // "name". Without a match the result is empty.
    static const QRegularExpression column(QStringLiteral("constraint failed: [A-Za-z_0-9]+\\.([A-Za-z_0-9]+)"));
    return column.match(original).captured(1);
}

// SQLite's words for a statement it cannot run ("near "=": syntax error", "no such table: x") in
// German; what it names stays as it is.
QString statement_error_text(const QString &original)
{
    // Built once, on the first call. QT_TRANSLATE_NOOP only marks the texts for translation and
    // leaves the literals as they are; the lookup happens in tr() at each call. The patterns are
    // anchored at both ends, so extra words around SQLite's message prevent a match.
    static const QList<std::pair<QRegularExpression, const char *>> reasons{
        {QRegularExpression(QStringLiteral("^near \"(.*)\": syntax error$")),
         QT_TRANSLATE_NOOP("@default", "Die Anweisung ist fehlerhaft (Syntaxfehler bei \"{0}\").")},
        {QRegularExpression(QStringLiteral("^incomplete input$")),
         QT_TRANSLATE_NOOP("@default", "Die Anweisung ist unvollständig.")},
        {QRegularExpression(QStringLiteral("^no such table: (.*)$")),
         QT_TRANSLATE_NOOP("@default", "Die Tabelle \"{0}\" gibt es nicht.")},
        {QRegularExpression(QStringLiteral("^no such column: (.*)$")),
         QT_TRANSLATE_NOOP("@default", "Die Spalte \"{0}\" gibt es nicht.")},
        {QRegularExpression(QStringLiteral("^no such function: (.*)$")),
         QT_TRANSLATE_NOOP("@default", "Die Funktion \"{0}\" gibt es nicht.")},
        {QRegularExpression(QStringLiteral("^cannot modify (.*) because it is a view$")),
         QT_TRANSLATE_NOOP("@default", "Die Ansicht \"{0}\" kann nicht geändert werden.")},
        {QRegularExpression(QStringLiteral("^(?:table|index|view|trigger) (.*) already exists$")),
         QT_TRANSLATE_NOOP("@default", "\"{0}\" gibt es bereits.")},
    };
    for (const auto &[pattern, german] : reasons) {
        const QRegularExpressionMatch match = pattern.match(original);
        // The name goes in after the translation, so a translated sentence must keep its {0}. "no
        // such table: rennen" becomes the sentence about the table with "rennen" in the quotes; a
        // reason without a placeholder is left unchanged.
        if (match.hasMatch())
            return tr(german).replace(QLatin1String("{0}"), shortened(match.captured(1), 80));
    }
    return tr("Die Datenbank konnte die Anweisung nicht ausführen.");
}

// One sentence covers both directions, because SQLite's message does not tell whether the parent
// is missing or the row is still referred to.
QString foreign_key_text()
{
    return tr("Der Eintrag verweist auf einen Eintrag, den es nicht gibt, oder wird von anderen Einträgen noch "
              "verwendet.");
}

} // namespace

// Works in two stages: the constraint kinds need the full extended code to be told apart, while
// for the other errors the primary code is enough.
QString database_error_text(int extended_code, const QString &original)
{
    switch (extended_code) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return duplicate_text(original);
    case SQLITE_CONSTRAINT_NOTNULL:
        return tr("Das Pflichtfeld \"{column}\" ist nicht gefüllt.").replace("{column}", column_of(original));
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return foreign_key_text();
    case SQLITE_CONSTRAINT_CHECK:
        return tr("Ein Wert liegt außerhalb des erlaubten Bereichs.");
    case SQLITE_CONSTRAINT_TRIGGER:
        // A row still referred to (ON DELETE RESTRICT) is reported as such; else the text of the
        // schema's own RAISE.
        return original.startsWith(QLatin1String("FOREIGN KEY constraint failed")) ? foreign_key_text() : original;
    default:
        break;
    }
    // The low byte of an extended code is its primary code. A read error, SQLITE_IOERR_READ, is
    // 266, and 266 & 0xff is 10, which is SQLITE_IOERR, so the variants need no cases of their
    // own.
    switch (extended_code & 0xff) {
    case SQLITE_FULL:
        return tr("Der Datenträger ist voll: Die Änderung wurde nicht gespeichert.");
    case SQLITE_IOERR:
        return tr("Der Datenträger meldet einen Lese- oder Schreibfehler: Die Änderung wurde nicht gespeichert.");
    case SQLITE_READONLY:
        return tr("Die Datenbank-Datei ist schreibgeschützt: Die Änderung wurde nicht gespeichert.");
    case SQLITE_AUTH:
        return tr("Diese Anweisung ist nicht erlaubt.");
    case SQLITE_NOTADB:
        return tr("Die Datei ist keine Datenbank.");
    case SQLITE_CORRUPT:
        return tr("Die Datenbank-Datei ist beschädigt.");
    case SQLITE_CANTOPEN:
        return tr("Die Datenbank-Datei konnte nicht geöffnet werden.");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return tr("Die Datenbank ist gerade durch einen anderen Vorgang belegt. Bitte noch einmal versuchen.");
    case SQLITE_PERM:
        return tr("Keine Berechtigung für die Datenbank-Datei.");
    // Reached by constraint kinds that have no case in the first switch, and by the bare primary
    // code.
    case SQLITE_CONSTRAINT:
        return tr("Die Eingabe verletzt eine Regel der Datenbank.");
    // This code covers many different mistakes in a statement, so only the wording tells them
    // apart.
    case SQLITE_ERROR:
        return statement_error_text(original);
    default:
        // Shows the full extended code, not the low byte, so that the exact variant can be looked
        // up.
        return tr("Die Datenbank hat die Anweisung abgelehnt (Fehler {code}).")
            .replace(QLatin1String("{code}"), QString::number(extended_code));
    }
}

QString database_error_text(const QSqlError &error)
{
    bool numeric = false;
    // The driver hands the code over as text. An error without a number, such as an empty code,
    // fails to parse and its own text is returned unchanged.
    const int code = error.nativeErrorCode().toInt(&numeric);
    // The database's own text is preferred because text() joins it with the driver's words, which
    // the anchored patterns of statement_error_text would not match.
    const QString original = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return numeric ? database_error_text(code, original) : original;
}

QString file_error_text(const QString &system_text)
{
    // The system's texts (strerror) as Qt reports them; a system speaking German needs no help.
    static const QList<std::pair<QString, const char *>> reasons{
        {QStringLiteral("No space left on device"), QT_TRANSLATE_NOOP("@default", "Der Datenträger ist voll.")},
        {QStringLiteral("Disk quota exceeded"), QT_TRANSLATE_NOOP("@default", "Der Speicherplatz ist aufgebraucht.")},
        {QStringLiteral("Read-only file system"),
         QT_TRANSLATE_NOOP("@default", "Der Datenträger ist schreibgeschützt.")},
        {QStringLiteral("Permission denied"), QT_TRANSLATE_NOOP("@default", "Keine Berechtigung.")},
        {QStringLiteral("No such file or directory"),
         QT_TRANSLATE_NOOP("@default", "Die Datei oder der Ordner existiert nicht.")},
        {QStringLiteral("Is a directory"), QT_TRANSLATE_NOOP("@default", "Das ist ein Ordner, keine Datei.")},
        {QStringLiteral("Input/output error"),
         QT_TRANSLATE_NOOP("@default", "Der Datenträger meldet einen Lese- oder Schreibfehler.")},
    };
    // Searches for the phrase anywhere in the text, so a path or prefix around it does no harm.
    // The first hit wins; a text without one is returned unchanged.
    for (const auto &[english, german] : reasons)
        if (system_text.contains(english, Qt::CaseInsensitive)) {
            // Logged only when the text is replaced, since otherwise the caller receives the
            // original anyway.
            qInfo().noquote() << QStringLiteral("Dateifehler: ") + system_text;
            return tr(german);
        }
    return system_text;
}

// The file object keeps its last error, so this has to be called before another operation on it
// changes that text.
QString file_error_text(const QFileDevice &file)
{
    return file_error_text(file.errorString());
}

// Each case picks a sentence that still contains {server}; the name is filled in once at the end.
QString network_error_text(QNetworkReply::NetworkError error, const QString &server)
{
    QString text;
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        text = tr("Die Verbindung zu {server} wurde abgelehnt.");
        break;
    case QNetworkReply::HostNotFoundError:
        text = tr("Der Server {server} wurde nicht gefunden.");
        break;
    case QNetworkReply::TimeoutError:
        text = tr("Der Server {server} hat nicht rechtzeitig geantwortet.");
        break;
    case QNetworkReply::SslHandshakeFailedError:
        text = tr("Die sichere Verbindung zu {server} konnte nicht aufgebaut werden (Zertifikat oder TLS).");
        break;
    case QNetworkReply::RemoteHostClosedError:
        text = tr("Die Verbindung zu {server} wurde unerwartet beendet.");
        break;
    case QNetworkReply::OperationCanceledError:
        text = tr("Die Anfrage an {server} wurde abgebrochen.");
        break;
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        text = tr("Das Netzwerk ist nicht erreichbar; {server} kann nicht angefragt werden.");
        break;
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        text = tr("Der Proxy-Server für {server} ist nicht erreichbar oder verlangt eine Anmeldung.");
        break;
    // Takes the remaining codes, among them those for HTTP replies: ContentNotFoundError shows as
    // 203. NoError would land here too and read as a failure with code 0, so the function is for
    // replies that did fail.
    default:
        text = tr("Die Verbindung zu {server} ist fehlgeschlagen (Fehler {code}).")
                   .replace("{code}", QString::number(int(error)));
    }
    // Filled in after {code}, so a server name is never searched for that placeholder.
    return text.replace("{server}", server);
}
