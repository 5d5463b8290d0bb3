/*
 * Checks the way of an error from a throwing slot to the crash service: the wrappers that stop it
 * at the slot, the type name read from an exception pointer, and the reporter that posts it over
 * HTTP. The wrapper and type-name tests share one source of errors, so their data rows use the
 * same numbers. The reporter tests talk to a fake server on a loopback port, which goes into the
 * endpoint text at run time. Log lines are announced before the call that writes them, because
 * QtTest fails a test whose announced message never comes.
 */
#include "core/exceptions.h"
#include "mainwindow/crash_reporter.h"
#include "ui/shell/guarded.h"
#include "ui/shell/message_boxes.h"
#include "support/fakehttpserver.h"
#include "support/scriptedprompts.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTimer>

#include <stdexcept>

namespace {
// Stands as the user part of the endpoint URLs below. It has 32 characters in both cases, so the
// check against the request header also notices a change of case.
const QString key = QStringLiteral("0123456789abcdef0123456789ABCDEF");

// 0: one of the program's errors, 1: a standard error, 2: anything else.
[[noreturn]] void throw_kind(int kind)
{
    if (kind == 0)
        throw KovraApplicationError(QStringLiteral("Dies ist ein Fehler"));
    if (kind == 1)
        throw std::runtime_error("kaputt");
    // An int carries no message and is no std::exception, so a handler for that type lets it pass.
    throw 5;
}
} // namespace

class TestCrashReport : public QObject
{
    Q_OBJECT

private slots:
    // A wrapped function may take fewer arguments than the signal sends. Surplus ones are cut from
    // the end: called with (42, "dropped"), a lambda with one int gets 42. To read the second
    // argument it must accept the first too, as the unnamed int in the last case does.
    void guarded_passes_leading_arguments()
    {
        int none = 0;
        int value = -1;
        QString text;
        auto noArgs = guarded("none", [&] { ++none; });
        noArgs(7, QStringLiteral("dropped"));
        auto oneArg = guarded("one", [&](int v) { value = v; });
        oneArg(42, QStringLiteral("dropped"));
        auto both = guarded("both", [&](int, const QString &t) { text = t; });
        both(1, QStringLiteral("kept"));
        QCOMPARE(none, 1);
        QCOMPARE(value, 42);
        QCOMPARE(text, QStringLiteral("kept"));
    }

    void guarded_catches_and_logs_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("kovra") << 0 << "Dies ist ein Fehler";
        QTest::newRow("std") << 1 << "kaputt";
        // A thrown value without a text of its own is logged under this fixed wording.
        QTest::newRow("other") << 2 << "Unbekannter Fehler";
    }
    void guarded_catches_and_logs()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("unhandled error in slot")));
        // The row's text goes into the pattern unescaped, which works because none of the three
        // texts holds a character special to regular expressions.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("unhandled exception: ") + text));
        bool after = false;
        // If the wrapper let the exception out, the test function would be left here and the line
        // that sets the flag would never run.
        guarded("slot", [&] { throw_kind(kind); })();
        after = true;
        QVERIFY(after);
    }

    void user_action_shows_the_programs_errors_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("kovra") << 0 << QStringList{"Dies ist ein Fehler"};
        // The error's own text, "kaputt", does not reach the user: the box shows a general
        // sentence that points to the log.
        QTest::newRow("std") << 1
                             << QStringList{"Im Programm ist ein unerwarteter Fehler aufgetreten (Einzelheiten in der "
                                            "Datei kovra.log)."};
        QTest::newRow("other") << 2 << QStringList();
    }
    void user_action_shows_the_programs_errors()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, boxes);
        ScriptedPrompts prompts;
        const MessageBoxes shown(prompts);
        if (boxes.isEmpty()) {
            // Anything else is no message for the user: it goes the way of an unhandled error.
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("unhandled error in rebuild")));
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("unhandled exception: ")));
        } else {
            // The pattern must be escaped here, since the text for standard errors contains
            // parentheses and dots. The log line repeats what the box says.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("rebuild failed: ")
                                                                  + QRegularExpression::escape(boxes.first())));
        }
        int value = 0;
        user_action(shown, "rebuild", [&](int v) {
            // Stored before the throw, so the 7 proves that the argument arrived although the
            // action failed.
            value = v;
            throw_kind(kind);
        })(7, QStringLiteral("dropped"));
        QCOMPARE(value, 7);
        QStringList texts;
        for (const ShownBox &box : prompts.boxes)
            texts << box.text;
        QCOMPARE(texts, boxes);
        if (!boxes.isEmpty())
            QCOMPARE(prompts.boxes.first().title, QStringLiteral("Fehler"));
    }

    void exception_type_names_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("type");
        QTest::newRow("kovra") << 0 << "KovraApplicationError";
        QTest::newRow("std") << 1 << "std::runtime_error";
        QTest::newRow("other") << 2 << "unknown";
    }
    void exception_type_names()
    {
        QFETCH(int, kind);
        QFETCH(QString, type);
        std::exception_ptr error;
        try {
            throw_kind(kind);
        } catch (...) {
            // std::current_exception() gives a null pointer outside a handler, so it is taken
            // here. The pointer keeps the exception alive after the block ends.
            error = std::current_exception();
        }
        QCOMPARE(exception_type_name(error), type);
    }

    void report_reaches_the_service()
    {
        FakeHttpServer server([](const FakeHttpRequest &) { return FakeHttpResponse::json("{\"id\":\"1\"}"); });
        // The endpoint reads key@host:port/project. The key must turn up in the x-sentry-auth
        // header and nowhere in the store URL, while the project 42 becomes part of the path
        // /api/42/store/.
        const QString endpoint = QStringLiteral("http://%1@127.0.0.1:%2/42").arg(key).arg(server.port());
        CrashReporter reporter(endpoint, QStringLiteral("1.4.0 on Linux"), QStringLiteral("production"));
        QVERIFY(reporter.enabled());
        QVERIFY(!reporter.store_url().toString().contains(key));
        // What the context's exception hooks hand over for an error that `guarded` caught.
        const auto handler = crash_report_handler(reporter);
        try {
            throw KovraApplicationError(QStringLiteral("Dies ist ein absichtlich ausgelöster Fehler"));
        } catch (...) {
            handler(std::current_exception());
        }
        // The request list is complete only once the report has gone out, so flush has to succeed
        // before it is read.
        QVERIFY(reporter.flush(2000));
        const auto requests = server.requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, QByteArray("POST"));
        QCOMPARE(requests[0].path, QStringLiteral("/api/42/store/"));
        QVERIFY(requests[0].headers.value("x-sentry-auth").contains(key.toLatin1()));
        const QJsonObject event = QJsonDocument::fromJson(requests[0].body).object();
        QCOMPARE(event[QStringLiteral("release")].toString(), QStringLiteral("1.4.0 on Linux"));
        QCOMPARE(event[QStringLiteral("environment")].toString(), QStringLiteral("production"));
        // A missing key or index yields an undefined JSON value and then an empty object, so a
        // wrong layout fails the comparisons below instead of crashing.
        const QJsonObject exception = event[QStringLiteral("exception")][QStringLiteral("values")][0].toObject();
        QCOMPARE(exception[QStringLiteral("type")].toString(), QStringLiteral("KovraApplicationError"));
        QCOMPARE(exception[QStringLiteral("value")].toString(),
                 QStringLiteral("Dies ist ein absichtlich ausgelöster Fehler"));
    }

    void a_report_from_another_thread_is_sent()
    {
        FakeHttpServer server([](const FakeHttpRequest &) { return FakeHttpResponse::json("{}"); });
        CrashReporter reporter(QStringLiteral("http://%1@127.0.0.1:%2/7").arg(key).arg(server.port()),
                               QStringLiteral("r"), QStringLiteral("e"));
        std::unique_ptr<QThread> thread(QThread::create([&] { reporter.capture(QStringLiteral("t"), QStringLiteral("m")); }));
        thread->start();
        // The worker runs no event loop and has ended after this line, so a request still pending
        // cannot depend on it. QTRY_COMPARE then keeps the main thread's events running until the
        // request arrives.
        thread->wait();
        QTRY_COMPARE(server.requests().size(), 1);
    }

    void an_unreachable_service_gives_up_within_the_flush_time()
    {
        FakeHttpServer server([](const FakeHttpRequest &) { return FakeHttpResponse::hang(); });
        CrashReporter reporter(QStringLiteral("http://%1@127.0.0.1:%2/7").arg(key).arg(server.port()),
                               QStringLiteral("r"), QStringLiteral("e"));
        reporter.capture(QStringLiteral("t"), QStringLiteral("m"));
        QElapsedTimer elapsed;
        elapsed.start();
        // The server never answers, so flush must report that the event is still unsent.
        QVERIFY(!reporter.flush(300));
        // Ten times the time asked for, and still short of the 5 s after which the report's own
        // request gives up and a flush that waited for it would return.
        QVERIFY2(elapsed.elapsed() < 3000, qPrintable(QString::number(elapsed.elapsed())));
    }

    void no_endpoint_sends_nothing_data()
    {
        QTest::addColumn<QString>("endpoint");
        // The other rows leave %1 open for the port, which is known only when the server runs.
        QTest::newRow("empty") << QString();
        QTest::newRow("short key") << QStringLiteral("http://abc@127.0.0.1:%1/1");
        QTest::newRow("no key") << QStringLiteral("http://127.0.0.1:%1/1");
        QTest::newRow("no project") << QStringLiteral("http://") + key + QStringLiteral("@127.0.0.1:%1/");
    }
    void no_endpoint_sends_nothing()
    {
        QFETCH(QString, endpoint);
        FakeHttpServer server([](const FakeHttpRequest &) { return FakeHttpResponse::json("{}"); });
        // An empty endpoint switches reporting off without a warning. Announcing one for that row
        // would fail the test, and the text has no placeholder for the port either.
        if (!endpoint.isEmpty()) {
            endpoint = endpoint.arg(server.port());
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("crash reporting disabled")));
        }
        CrashReporter reporter(endpoint, QStringLiteral("r"), QStringLiteral("e"));
        QVERIFY(!reporter.enabled());
        reporter.capture(QStringLiteral("t"), QStringLiteral("m"));
        // With reporting off, capture leaves nothing waiting, so flush succeeds.
        QVERIFY(reporter.flush(100));
        // Leaves a wrongly started connection time to show up. Connections are counted rather than
        // requests, so even one that sends nothing would be noticed.
        QTest::qWait(50);
        QCOMPARE(server.connectionCount(), 0);
    }

    void release_text_names_version_and_platform()
    {
        const QString text = CrashReporter::release_text(QStringLiteral("1.4.0"));
        QVERIFY(text.startsWith(QStringLiteral("1.4.0 on ")));
        QVERIFY(text.contains(QSysInfo::currentCpuArchitecture()));
    }
};

KOVRA_TEST_MAIN(TestCrashReport)
#include "tst_crashreport.moc"
