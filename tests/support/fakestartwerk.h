#pragma once

#include "core/constants.h"
#include "support/fakehttpserver.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <utility>

// One call of the portal's CGI: its form fields decoded, in the order they came.
struct FakeStartwerkCall
{
    QList<std::pair<QString, QString>> fields;

    QString value(const QString &name) const;
};

// The Startwerk portal's live-timing CGI on 127.0.0.1 ("/cgi-bin/lt.cgi", plain HTTP). Unless a
// reply is scripted for a function: "Login" accepts `bewerb` with `passwort` and lists the races;
// "SendFile" answers "ok" for the token of the login (and keeps the file); "GetTN" answers "ok|"
// and the participant records. Anything else gets a German error text.
class FakeStartwerk
{
public:
    static inline const QString bewerb = QString::fromLatin1(Kovra::SWLT_TEST_BEWERBSNR);
    static inline const QString passwort = QStringLiteral("schneeball");
    static inline const QString token = QStringLiteral("T0k3n-geheim");
    static inline const QStringList rennen{QStringLiteral("Riesenslalom Kinder"), QStringLiteral("Slalom Jugend")};
    // Three participants: code|surname|first name|gender|year|association|club.
    static const QStringList teilnehmer;

    explicit FakeStartwerk(quint16 port = 0);

    // The reply (text) of every further call of the function `fkt`.
    void script(const QString &fkt, const FakeHttpResponse &response);
    // The records GetTN answers with.
    void set_teilnehmer(const QStringList &records);

    QList<FakeStartwerkCall> calls() const;
    // The uploaded files by name, each as its last upload travelled (lines joined by "°").
    QMap<QString, QString> files() const;
    FakeHttpServer &server() { return m_server; }

private:
    FakeHttpResponse answer(const FakeHttpRequest &request);

    mutable QMutex m_mutex;
    QMap<QString, FakeHttpResponse> m_scripted;
    QStringList m_teilnehmer = teilnehmer;
    QList<FakeStartwerkCall> m_calls;
    QMap<QString, QString> m_files;
    FakeHttpServer m_server; // last: it calls answer() until it is gone
};
