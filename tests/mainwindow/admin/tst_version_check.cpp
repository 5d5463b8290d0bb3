/*
 * Checks the search for newer versions against a local HTTP server, and beside it the about text
 * and the release notes. The fixture wires a VersionCheck to the web service, a thread pool, a
 * firmware field and a status bar; the request runs on the pool, and its answer comes back through
 * the event loop, where it turns into a status bar label or a notice in the field. Retry timers
 * are only recorded, never started, so each test sets off the next attempt itself.
 */
#include "support/fakehttpserver.h"
#include "support/testmain.h"
#include "ui/about.h"
#include "ui/version_check.h"

#include "core/app_context.h"
#include "core/config.h"
#include "webservices/kovra.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTextBrowser>
#include <QThreadPool>

#include <memory>

class TestVersionCheck : public QObject
{
    Q_OBJECT

private:
    // The order of the members matters: the check is declared last and so is destroyed first,
    // before the widgets, the pool and the web service it was given.
    struct Fixture
    {
        explicit Fixture(const FakeHttpServer::Handler &handler, const QString &own_version = "1.4.0")
            : server(handler)
        {
            config.read_defaults(VelmorAppContext::get_resource("kovra.ini"));
            // Points the download host at the local server, which then answers the request for the
            // versions.
            config.set("VelmorDownload", "host", server.baseUrl());
            web = std::make_unique<KovraWebservices>(config, KovraWebservicesSettings{});
            // The hooks stand for the request, for the question whether the window is closing and
            // for starting a timer. They capture this, so the fixture has to stay where it was
            // built.
            VersionCheck::Hooks hooks{[this] { return web->get_latest_versions(); }, [this] { return closing; },
                                      [this](QTimer &timer, int interval) {
                                          armed.append(interval);
                                          timer_to_fire = &timer;
                                      }};
            check = std::make_unique<VersionCheck>(nullptr, &pool, hooks, &firmware, &status_bar, own_version);
        }
        // A worker may still be inside the request; it must finish before web, which its hook
        // uses, is destroyed.
        ~Fixture() { pool.waitForDone(); }

        // Runs one check and waits until its answer or failure has come back.
        void run_once()
        {
            check->fetch_latest_versions();
            // Waiting for the pool ends the request only; the answer is handled once the events
            // posted to this thread are delivered.
            QVERIFY(pool.waitForDone(10000));
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }

        QStringList status_texts() const
        {
            QStringList texts;
            for (const QLabel *label : status_bar.findChildren<QLabel *>())
                texts.append(label->text());
            return texts;
        }

        FakeHttpServer server;
        KovraConfig config;
        std::unique_ptr<KovraWebservices> web;
        QThreadPool pool;
        QLineEdit firmware;
        QStatusBar status_bar;
        bool closing = false;
        QList<int> armed;
        QTimer *timer_to_fire = nullptr;
        std::unique_ptr<VersionCheck> check;
    };

private slots:
    void program_update_is_announced_in_version_order_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("same") << QByteArray(R"({"velmor": "1.4.0"})") << QStringList();
        // Compared as text, 1.10.0 would come before 1.4.0; the label proves that the parts are
        // compared as numbers.
        QTest::newRow("newer") << QByteArray(R"({"velmor": "1.10.0"})")
                               << QStringList{"Velmor Update verfügbar: 1.4.0 → 1.10.0"};
        QTest::newRow("older") << QByteArray(R"({"velmor": "1.3.9"})") << QStringList();
        QTest::newRow("empty") << QByteArray(R"({"velmor": ""})") << QStringList();
    }

    void program_update_is_announced_in_version_order()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, labels);
        Fixture f([&](const FakeHttpRequest &) { return FakeHttpResponse::json(answer); });
        f.run_once();
        QCOMPARE(f.status_texts(), labels);
        QCOMPARE(f.server.requests().size(), 1);
        QCOMPARE(f.server.requests()[0].path, QString("/latest_versions.json"));
        // An answer without a firmware version is still a success and arms no retry.
        QVERIFY(f.armed.isEmpty());
    }

    void firmware_notice_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("expected");
        QTest::newRow("older") << "3.1.9" << "3.1.9 (⚠ 3.2.0)";
        QTest::newRow("same") << "3.2.0" << "3.2.0 (✅ aktuell)";
        QTest::newRow("newer") << "3.3" << "3.3 (✅ aktuell)";
        QTest::newRow("nothing") << "" << "";
        // Two characters are too few for a version, while the three of 3.3 are enough.
        QTest::newRow("two characters") << "3." << "3.";
    }

    void firmware_notice()
    {
        QFETCH(QString, shown);
        QFETCH(QString, expected);
        Fixture f([](const FakeHttpRequest &) { return FakeHttpResponse::json(R"({"quistor": "3.2.0"})"); });
        f.firmware.setText(shown);
        f.run_once();
        QCOMPARE(f.check->quistor_latest_version, std::optional<QString>("3.2.0"));
        QCOMPARE(f.firmware.text(), expected);
        // A text that carries a notice is too long for a second one.
        QCOMPARE(f.check->add_firmware_version_notice(f.firmware.text()), expected);
    }

    void failure_arms_the_retry_until_the_firmware_is_known()
    {
        int calls = 0;
        Fixture f([&](const FakeHttpRequest &) {
            // The first request fails with status 500, later ones carry both versions.
            return ++calls == 1 ? FakeHttpResponse::text("kaputt", 500)
                                : FakeHttpResponse::json(R"({"quistor": "3.2.0", "velmor": "1.4.0"})");
        });
        f.check->schedule();
        // schedule asks for the first check after 1 s; the failure below asks for the next one
        // after 300 s, which is 5 minutes.
        QCOMPARE(f.armed, (QList<int>{1000}));
        f.run_once();
        QCOMPARE(f.armed, (QList<int>{1000, 300000}));
        QVERIFY(!f.check->quistor_latest_version);

        f.run_once();
        QCOMPARE(f.check->quistor_latest_version, std::optional<QString>("3.2.0"));
        // With the firmware version known a retry has nothing left to do, so the list stays at
        // two.
        f.check->retry_fetch_latest_version();
        QCOMPARE(f.armed.size(), 2);
    }

    void closing_window_stops_the_check()
    {
        Fixture f([](const FakeHttpRequest &) { return FakeHttpResponse::drop(); });
        f.run_once();
        QCOMPARE(f.armed, (QList<int>{300000}));
        // From here on nothing may happen: no new timer, no label, and an answer that still
        // arrives is dropped without being stored.
        f.closing = true;
        f.check->retry_fetch_latest_version();
        f.check->fetch_latest_versions();
        QCOMPARE(f.armed.size(), 1);
        f.check->check_latest_version(QVariantMap{{"r", QVariantMap{{"velmor", "9.0"}}}});
        QVERIFY(f.status_texts().isEmpty());
        QVERIFY(!f.check->velmor_latest_version);
    }

    void about_and_release_notes()
    {
        const QString about = about_text();
        QVERIFY(about.startsWith("Velmor - Zeitnahmeprogramm für alpine Skirennen<br>mit der Quistor Zeitnahmeanlage<br>"
                                 "Version: 1.4.0<br>Updates: <a href="));
        QWidget owner;
        QDialog *first = show_release_notes(&owner);
        QDialog *second = show_release_notes(&owner);
        QVERIFY(first != second);
        QCOMPARE(first->windowTitle(), QString("Release Notes"));
        QCOMPARE(first->size(), QSize(800, 700));
        QVERIFY(first->isVisible() && !first->isModal());
        const auto *browser = first->findChild<QTextBrowser *>();
        QVERIFY(browser->isReadOnly());
        QVERIFY(browser->toPlainText().contains("Velmor 1.4.0"));
    }
};

KOVRA_TEST_MAIN(TestVersionCheck)
#include "tst_version_check.moc"
