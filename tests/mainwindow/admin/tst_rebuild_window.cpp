// A rebuild of the database on the real window while the fake device goes on timing: the
// program stops taking the device's impulses before it closes its connection, so none is lost
// on the closed database; the device keeps them for the next start.

#include "support/quistorwindowfixture.h"
#include "support/testmaincontext.h"
#include "timing/websockets.h"
#include "ui/statusbar.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

class TestRebuildWindow : public QObject
{
    Q_OBJECT

private:
    QuistorWindowFixture m;

private slots:
    void init() { m.open("rebuild.sqlite"); }

    void cleanup() { m.close(); }

    void a_rebuild_stops_taking_impulses_before_it_closes_the_database()
    {
        m.choose_heat(m.add_runners(3), 1);
        m.form().tabWidgetQuistor->setCurrentIndex(1);
        m.quistor().quistor_tab_click_handler(1);
        m.quistor().websockets().quistor_websocket_do_ping(true);
        QTRY_COMPARE(m.fake->websocket_client_count(), 1);
        // The connection's own fetch of the device's events is done before the device goes on.
        QTRY_VERIFY(m.form().plainTextEditQuistorSystem->toPlainText().contains("GET /timing/results/?action=all_events"));
        m.prompts->answer(QMessageBox::Ok);
        // The box that says the program ends runs its own event loop while the device goes on.
        m.prompts->on_box = [this](const ShownBox &box) {
            if (!box.text.endsWith("Das Programm wird jetzt beendet."))
                return;
            m.fake->queue("1");
            m.fake->trigger_start();
            QTest::qWait(1500);
        };
        m.form().actionDatenbank_loeschen_und_neu_initialisieren->trigger();
        m.prompts->on_box = {};
        // The question and the notice that the program ends, no alarm of a time not stored.
        QCOMPARE(m.prompts->boxes.size(), 2);
        QCOMPARE(m.prompts->boxes.last().title, QStringLiteral("Information"));
        QVERIFY(m.window->about_to_close());
        const QString state = m.quistor().statusbar_handler().statusbar_websocket_widget->text();
        QVERIFY2(!state.startsWith("Zeiten werden nicht gespeichert"), qPrintable(state));
    }
};

KOVRA_TEST_MAIN_WITH_CONTEXT(TestRebuildWindow)
#include "tst_rebuild_window.moc"
