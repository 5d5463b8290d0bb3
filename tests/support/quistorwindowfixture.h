#pragma once
// The real main window on a fresh database of the temporary data folder, pointed at a fake
// device on loopback, with scripted prompts and dialogs: the common ground of the device-page
// window tests. Header only, since only tests that link the window use it.

#include "core/app_context.h"
#include "core/config.h"
#include "database/initdb.h"
#include "database/timing_tables_guard.h"
#include "mainwindow/admin/admin_controller.h"
#include "mainwindow/admin/database_backup.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/quistor/quistor_controller.h"
#include "support/fakequistor.h"
#include "support/testmaincontext.h"
#include "support/testseams.h"
#include "timing/websockets.h"
#include "ui/form/mainwindow_form.h"
#include "ui/form/page_quistor.h"

#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QWebSocket>

#include <functional>
#include <memory>

struct QuistorWindowFixture
{
    KovraConfig config;
    std::shared_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<FakeQuistor> fake;
    std::unique_ptr<MainWindow> window;
    // Fills and accepts the dialogs the window runs; without it every dialog is cancelled.
    std::function<int(QDialog &)> dialogs;

    QuistorController &quistor() const { return window->quistor(); }
    Ui_MainWindow &form() const { return window->form(); }

    // `adjust` may change the seams before the window is built. `db_name` lies in the data folder.
    void open(const QString &db_name, const std::function<void(WindowSeams &)> &adjust = {})
    {
        fake = std::make_unique<FakeQuistor>();
        QVERIFY(fake->listening());
        QDir(DataFolders::data_path()).removeRecursively();
        QDir().mkpath(DataFolders::data_path());
        QDir().mkpath(DataFolders::user_data_path());
        read_configuration();
        config.set("Kovra", "db_name", db_name);
        InitKovraDatabase schema(DataFolders::data_path() + '/' + db_name);
        schema.drop_database();
        schema.create_tables();
        m_adjust = adjust;
        build_window();
    }

    // The program ends and starts again on the same data folder and device, as after a crash:
    // the configuration is read anew from the defaults and "kovra.ini.local".
    void restart()
    {
        const QString db_name = config.get("Kovra", "db_name");
        end_window();
        read_configuration();
        config.set("Kovra", "db_name", db_name);
        build_window();
    }

    void close()
    {
        end_window();
        fake.reset();
    }

    static QVariant value(const QString &sql)
    {
        QSqlQuery query;
        if (!query.exec(sql) || !query.next())
            return QVariant();
        return query.value(0);
    }

    // The test's own rows, the timing tables' too.
    static void exec(const QString &sql)
    {
        const TimingTablesGuard::SetUpRows set_up;
        QSqlQuery query;
        QVERIFY2(query.exec(sql), qPrintable(query.lastError().text() + " in " + sql));
    }

private:
    std::function<void(WindowSeams &)> m_adjust;

    void read_configuration()
    {
        config.read_defaults(VelmorAppContext::get_resource("kovra.ini"));
        config.read_local(DataFolders::data_path() + "/kovra.ini.local");
        config.set("Quistor", "host", fake->host());
        config.set("Quistor", "websocket_url", fake->websocket_url());
    }

    void build_window()
    {
        prompts = std::make_shared<ScriptedPrompts>();
        dialogs = {};
        WindowSeams seams = test_seams(prompts);
        seams.run_dialog = [this](QDialog &dialog) {
            fail_inside_transaction("dialog");
            return dialogs ? dialogs(dialog) : int(QDialog::Rejected);
        };
        if (m_adjust)
            m_adjust(seams);
        window = std::make_unique<MainWindow>(config, kovra_test_context(), DataFolders::data_path(),
                                              DataFolders::user_data_path(), seams);
    }

    void end_window()
    {
        if (window)
            window->close();
        window.reset();
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    }

public:
    // The test event's race "Riesenslalom" with starters of bibs 1 to `count`; its id.
    int add_runners(int count)
    {
        window->admin().backup().create_test_data();
        const int race = value("SELECT id FROM wettkaempfe WHERE name = 'Riesenslalom'").toInt();
        const QString event = value("SELECT veranstaltungs_id FROM wettkaempfe WHERE id = " + QString::number(race)).toString();
        for (int bib = 1; bib <= count; ++bib) {
            exec(QStringLiteral("INSERT INTO wettkaempfer (veranstaltungs_id, name, vorname, geschlecht, jahrgang, verein) "
                                "VALUES (%1, 'Läufer %2', 'Vorname', 'w', 2010, 'SC Tal')")
                     .arg(event)
                     .arg(bib));
            exec(QStringLiteral("INSERT INTO starter (wettkampf_id, wettkaempfer_id, startnummer) "
                                "VALUES (%1, last_insert_rowid(), %2)")
                     .arg(race)
                     .arg(bib));
        }
        return race;
    }

    // Opens the device page and chooses event, race and run there.
    void choose_heat(int wettkampf_id, int lauf)
    {
        quistor().quistor_system_show();
        const auto choose = [](QComboBox *box, int data) { box->setCurrentIndex(box->findData(data)); };
        choose(form().comboBoxQuistorVeranstaltung,
               value("SELECT veranstaltungs_id FROM wettkaempfe WHERE id = " + QString::number(wettkampf_id)).toInt());
        choose(form().comboBoxQuistorWettkampf, wettkampf_id);
        choose(form().comboBoxQuistorDurchgang, lauf);
        QCOMPARE(quistor().heat().lauf_nr, lauf);
    }

    // The heartbeat's step now: the link to the fake device is up.
    void connect_websocket()
    {
        quistor().websockets().quistor_websocket_do_ping(true);
        QTRY_COMPARE(quistor().websockets().websocket_client->state(), QAbstractSocket::ConnectedState);
        QTRY_COMPARE(fake->websocket_client_count(), 1);
    }

    // The heat on the Zeitnahme tab, the link up and the connection's own fetch of the device's
    // events done before anything starts.
    void time_heat(int wettkampf_id, int lauf)
    {
        choose_heat(wettkampf_id, lauf);
        form().tabWidgetQuistor->setCurrentIndex(1);
        quistor().quistor_tab_click_handler(1);
        connect_websocket();
        QTRY_VERIFY(form().plainTextEditQuistorSystem->toPlainText().contains("GET /timing/results/?action=all_events"));
    }
};
