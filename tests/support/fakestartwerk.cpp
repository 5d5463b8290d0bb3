/*
 * Answers form posts to one CGI path from a small state that tests set up and read back. The
 * member server hands each request to answer(), which decodes the body, records the call and then
 * picks the reply: a scripted one first, otherwise one by function name. script() and
 * set_teilnehmer() change later replies, while calls() and files() return copies; m_mutex guards
 * all of that state.
 */
#include "support/fakestartwerk.h"

#include <QMutexLocker>
#include <QUrl>

namespace {

const QString kDegree = QStringLiteral("\u00b0");

// Plus signs become blanks before the percent decoding, so an encoded plus survives: "a+b%2Bc"
// gives "a b+c".
QString form_decoded(QByteArray part)
{
    return QUrl::fromPercentEncoding(part.replace('+', ' '));
}

FakeStartwerkCall decoded(const QByteArray &body)
{
    FakeStartwerkCall call;
    for (const QByteArray &pair : body.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        // Without "=" the index is -1 and left(-1) returns the whole pair, so "Fkt" alone becomes
        // a field with an empty value.
        call.fields.append({form_decoded(pair.left(equals)), equals < 0 ? QString() : form_decoded(pair.mid(equals + 1))});
    }
    return call;
}

FakeHttpResponse text(const QString &body)
{
    return FakeHttpResponse::text(body.toUtf8());
}

} // namespace

const QStringList FakeStartwerk::teilnehmer{
    QStringLiteral("4711|Gruber|Lena|w|2012|SVQ|SC Bergdorf"),
    QStringLiteral("4712|Huber|Jonas|M|2011|SVQ|SC Bergdorf"),
    QStringLiteral("4713|Müller|Sophie|W|2013||Skiclub Talheim"),
};

// The first of several equal names wins; an absent field reads the same as an empty one.
QString FakeStartwerkCall::value(const QString &name) const
{
    for (const auto &[field, value] : fields)
        if (field == name)
            return value;
    return {};
}

FakeStartwerk::FakeStartwerk(quint16 port)
    : m_server([this](const FakeHttpRequest &request) { return answer(request); }, std::nullopt, port)
{
}

void FakeStartwerk::script(const QString &fkt, const FakeHttpResponse &response)
{
    QMutexLocker lock(&m_mutex);
    m_scripted.insert(fkt, response);
}

void FakeStartwerk::set_teilnehmer(const QStringList &records)
{
    QMutexLocker lock(&m_mutex);
    m_teilnehmer = records;
}

QList<FakeStartwerkCall> FakeStartwerk::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

QMap<QString, QString> FakeStartwerk::files() const
{
    QMutexLocker lock(&m_mutex);
    return m_files;
}

FakeHttpResponse FakeStartwerk::answer(const FakeHttpRequest &request)
{
    if (request.method != "POST" || request.path != QLatin1String("/cgi-bin/lt.cgi"))
        return FakeHttpResponse::text("nicht gefunden", 404);
    const FakeStartwerkCall call = decoded(request.body);
    const QString fkt = call.value(QStringLiteral("Fkt"));
    QMutexLocker lock(&m_mutex);
    m_calls.append(call);
    // Stored before the script and token checks, so files() also shows an upload that was answered
    // with an error.
    if (fkt == QLatin1String("SendFile"))
        m_files.insert(call.value(QStringLiteral("Datei")), call.value(QStringLiteral("Dateiinhalt")));
    // A scripted reply comes before the login and token checks, so it needs neither.
    if (m_scripted.contains(fkt))
        return m_scripted.value(fkt);
    if (fkt == QLatin1String("Login")) {
        if (call.value(QStringLiteral("BewerbsNr")) != bewerb || call.value(QStringLiteral("Passwort")) != passwort)
            return text(QStringLiteral("Fehler: Bewerbsnummer oder Passwort falsch"));
        return text(QStringLiteral("ok|") + token + kDegree + rennen.join(kDegree));
    }
    if (call.value(QStringLiteral("Token")) != token)
        return text(QStringLiteral("Fehler: nicht eingeloggt"));
    if (fkt == QLatin1String("SendFile"))
        return text(QStringLiteral("ok"));
    if (fkt == QLatin1String("GetTN"))
        return text(QStringLiteral("ok|") + m_teilnehmer.join(kDegree));
    return text(QStringLiteral("Fehler: unbekannte Funktion"));
}
