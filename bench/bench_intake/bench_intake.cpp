// Finish impulses from the fake device's websocket through the program's own intake (websocket
// client, event intake, times store) into a race database file on disk, against the same two
// statements per impulse run bare through SQLite's C library on the same file, interleaved in
// the same run; then a burst of 1,000 impulses and the longest pause of a GUI-thread timer
// meanwhile; then oversized frames through the real window, and the longest pause they cause;
// then finishes through the real window while a worker stores a big participant list and a big
// race file (finishes_beside_stores.h); then the backup of a season's database through the real
// window while the device sends finishes; then finishes through the real window behind a flood
// of 100,000 start impulses, and the heap the flood leaves behind.
// Last the real window on a season's database timing a heat of 2,000 starters: the longest pause
// per finish, the memory the window holds while timing and after a walk over the big pages, and
// the size of the write-ahead log after all runs.

#include "bench_window.h"
#include "finishes_beside_stores.h"
#include "hauptfenster.h"
#include "saisondatenbank.h"
#include "trend.h"

#include "core/config.h"
#include "database/database.h"
#include "database/initdb.h"
#include "database/timing_tables_guard.h"
#include "database/transaction.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/startup_options.h"
#include "mainwindow/quistor/quistor_controller.h"
#include "models/q_custom_table_models.h"
#include "models/results_table_model.h"
#include "support/fakequistor.h"
#include "support/pausemeter.h"
#include "support/racefixture.h"
#include "support/testseams.h"
#include "timing/intake.h"
#include "timing/intake_writer.h"
#include "timing/times_store.h"
#include "timing/websockets.h"
#include "ui/form/mainwindow_form.h"
#include "ui/statusbar.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QStorageInfo>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QWebSocket>

#include <malloc.h>
#include <unistd.h>

#include <sqlite3.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

constexpr int latency_events = 300;
constexpr int burst_events = 1000;
constexpr int lauf = 1;
constexpr double target_ratio = 3.0;
constexpr int tick_ms = 5;
constexpr double target_pause_ms = 50.0;
constexpr int patience_ms = 60000;
// Every runner starts at 10:29:34.768 and finishes about 45 s later, in 1/10000 s since midnight.
constexpr qint64 start_stamp = 377747680;
constexpr qint64 run_time = 453210;

// The finish of the runner with timing index and bib `index`; stamps differ by runner.
FakeQuistor::Event finish(int index, const QDate &day)
{
    const qint64 stamp = start_stamp + run_time + index;
    const QString time = QTime(0, 0).addMSecs(int(stamp / 10)).toString(QStringLiteral("HH:mm:ss.zzz")) + '0';
    const QString number = QString::number(index);
    return {number, QStringLiteral("128"), QString::number(stamp), number, time, day.toString(Qt::ISODate), QString()};
}

// Every runner of the race on course in run 1, as the queue poll stores them.
void put_on_course(int wettkampf_id, int count)
{
    QVariantList entries;
    for (int index = 1; index <= count; ++index)
        entries.append(QVariantMap{{QStringLiteral("start"), QString::number(start_stamp)},
                                   {QStringLiteral("index"), QString::number(index)},
                                   {QStringLiteral("name"), QString::number(index)}});
    KovraTransaction transaction;
    KovraTimesStore::save_start_time_to_zeiten(entries, wettkampf_id, lauf);
    transaction.commit();
}

// The program's intake without the window: the websocket client hands on each frame, and the
// intake's writer stores it in `ereignis_log` and stamps the finish into `zeiten`, in one commit on
// its own thread; a frame counts once this thread has heard of its commit.
class Intake
{
public:
    Intake(const QString &websocket_url, const QString &db_file, int wettkampf_id)
        : m_websockets(m_config, [] { return QDateTime::currentDateTime(); }),
          m_writer(nullptr, db_file, [] { return QDateTime::currentDateTime(); })
    {
        m_config.set(QStringLiteral("Quistor"), QStringLiteral("websocket_url"), websocket_url);
        QObject::connect(&m_websockets, &KovraWebsockets::message_received, [this, wettkampf_id](const QString &text) {
            const std::optional<Impulse> impulse = EventIntake::parse(text);
            if (!impulse) {
                committed();
                return;
            }
            m_writer.take(*impulse, Heat{wettkampf_id, lauf, {}});
        });
        QObject::connect(&m_writer, &IntakeWriter::impulses_taken, [this](const EventIntake::Outcome &outcome) {
            for (qsizetype n = 0; n < outcome.stored.size() + outcome.dropped.size(); ++n)
                committed();
        });
        clock.start();
    }

    bool connect()
    {
        m_websockets.quistor_websocket_do_ping(true);
        QElapsedTimer waited;
        waited.start();
        while (m_websockets.websocket_client->state() != QAbstractSocket::ConnectedState) {
            if (waited.elapsed() > patience_ms)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, tick_ms);
        }
        return true;
    }

    // Runs the event loop until `count` frames in all were handled; false after the patience.
    bool wait_for(int count)
    {
        m_wanted = count;
        if (handled >= count)
            return true;
        QTimer::singleShot(patience_ms, &m_loop, &QEventLoop::quit);
        m_loop.exec();
        return handled >= count;
    }

    QElapsedTimer clock;
    qint64 committed_ns = 0;
    int handled = 0;

private:
    // The window learns of the commit.
    void committed()
    {
        committed_ns = clock.nsecsElapsed();
        if (++handled >= m_wanted)
            m_loop.quit();
    }

    KovraConfig m_config;
    KovraWebsockets m_websockets;
    IntakeWriter m_writer;
    QEventLoop m_loop;
    int m_wanted = 0;
};

// The two statements the intake runs per finish, prepared once on a connection of its own, in
// one transaction per impulse as the program commits it.
class BareStatements
{
public:
    BareStatements(const QString &path, int wettkampf_id) : m_wettkampf_id(wettkampf_id)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return;
        sqlite3_busy_timeout(m_db, 500);
        sqlite3_exec(m_db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(m_db,
                           "INSERT INTO ereignis_log (geraete_zeitstempel, station, geraete_index, geraete_name, "
                           "geraete_zeit) VALUES (?1, ?2, ?3, ?4, ?5)",
                           -1, &m_insert, nullptr);
        sqlite3_prepare_v2(m_db,
                           "UPDATE zeiten SET zeitstempel_ziel = ?1, geraete_datum_ziel = ?2, gueltig = CASE "
                           "WHEN gueltig = 'AdS' THEN CASE WHEN zeitstempel_start = ?1 THEN 'NiZ' ELSE 'OK' END "
                           "ELSE gueltig END "
                           "WHERE id = (SELECT MAX(id) FROM zeiten WHERE wettkampf_id = ?3 "
                           "AND lauf_nr = ?4 AND geraete_index = ?5)",
                           -1, &m_update, nullptr);
    }
    ~BareStatements()
    {
        sqlite3_finalize(m_insert);
        sqlite3_finalize(m_update);
        sqlite3_close(m_db);
    }
    BareStatements(const BareStatements &) = delete;
    BareStatements &operator=(const BareStatements &) = delete;

    bool ready() const { return m_insert && m_update; }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }

    // Milliseconds for both statements; negative when one failed.
    double store(const FakeQuistor::Event &event)
    {
        const QByteArray stamp = event.m.toUtf8();
        const QByteArray station = event.c.toUtf8();
        const QByteArray index = event.i.toUtf8();
        const QByteArray name = event.n.toUtf8();
        const QByteArray moment = (event.d + ' ' + event.t.left(12)).toUtf8();
        QElapsedTimer timer;
        timer.start();
        if (sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
            return -1.0;
        sqlite3_bind_text(m_insert, 1, stamp.constData(), int(stamp.size()), SQLITE_STATIC);
        sqlite3_bind_text(m_insert, 2, station.constData(), int(station.size()), SQLITE_STATIC);
        sqlite3_bind_text(m_insert, 3, index.constData(), int(index.size()), SQLITE_STATIC);
        sqlite3_bind_text(m_insert, 4, name.constData(), int(name.size()), SQLITE_STATIC);
        sqlite3_bind_text(m_insert, 5, moment.constData(), int(moment.size()), SQLITE_STATIC);
        const bool inserted = sqlite3_step(m_insert) == SQLITE_DONE;
        sqlite3_reset(m_insert);
        sqlite3_bind_text(m_update, 1, stamp.constData(), int(stamp.size()), SQLITE_STATIC);
        sqlite3_bind_text(m_update, 2, moment.constData(), int(moment.size()), SQLITE_STATIC);
        sqlite3_bind_int(m_update, 3, m_wettkampf_id);
        sqlite3_bind_int(m_update, 4, lauf);
        sqlite3_bind_text(m_update, 5, index.constData(), int(index.size()), SQLITE_STATIC);
        const bool updated = sqlite3_step(m_update) == SQLITE_DONE && sqlite3_changes(m_db) == 1;
        sqlite3_reset(m_update);
        const bool committed = sqlite3_exec(m_db, inserted && updated ? "COMMIT" : "ROLLBACK", nullptr, nullptr,
                                            nullptr) == SQLITE_OK;
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        return inserted && updated && committed ? elapsed : -1.0;
    }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_insert = nullptr;
    sqlite3_stmt *m_update = nullptr;
    int m_wettkampf_id = 0;
};

// Rows of the timing indexes first..last that carry their finish: events logged, finishes stamped.
QPair<int, int> stored(int first, int last)
{
    QVariantMap params{{QStringLiteral(":first"), first}, {QStringLiteral(":last"), last}};
    const int logged = KovraDatabase::select_one_field(
                           QStringLiteral("SELECT count(*) FROM ereignis_log WHERE station = 128 "
                                          "AND geraete_index BETWEEN :first AND :last"),
                           params)
                           .toInt();
    params.insert(QStringLiteral(":run"), run_time);
    const int stamped = KovraDatabase::select_one_field(
                            QStringLiteral("SELECT count(*) FROM zeiten WHERE gueltig = 'OK' AND zeitstempel_ziel = "
                                           "zeitstempel_start + :run + geraete_index "
                                           "AND geraete_index BETWEEN :first AND :last"),
                            params)
                            .toInt();
    return {logged, stamped};
}

// Runs the event loop until `done` holds; false after the patience.
bool wait_until(const std::function<bool()> &done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > patience_ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, tick_ms);
    }
    return true;
}

// The real window on its own data folder, connected to the fake device: each oversized frame is
// sent with a few ordinary frames after it (the device's debug box shows each of them on top of
// what it holds), and waited for until the box shows the last, while a GUI-thread timer measures.
int oversized_frames(VelmorAppContext &context, Ziele &ziele)
{
    FakeQuistor fake;
    KovraConfig config;
    config.read_defaults(VelmorAppContext::get_resource(QStringLiteral("kovra.ini")));
    config.set(QStringLiteral("Quistor"), QStringLiteral("host"), fake.host());
    config.set(QStringLiteral("Quistor"), QStringLiteral("websocket_url"), fake.websocket_url());
    QDir().mkpath(DataFolders::data_path());
    QDir().mkpath(DataFolders::user_data_path());
    InitKovraDatabase(database_file(config, DataFolders::data_path())).create_tables();
    int status = 0;
    {
        MainWindow window(config, context, DataFolders::data_path(), DataFolders::user_data_path(),
                          test_seams(std::make_shared<ScriptedPrompts>()));
        KovraWebsockets &websockets = window.quistor().websockets();
        websockets.quistor_websocket_do_ping(true);
        if (!fake.listening()
            || !wait_until([&] { return websockets.websocket_client->state() == QAbstractSocket::ConnectedState; })) {
            std::fprintf(stderr, "Das Fenster fand das Gerät nicht.\n");
            return 1;
        }
        // The debug box's first entry lays it out once; that is no cost of a frame's size.
        fake.send_frames({QStringLiteral("{\"type\": \"status\", \"data\": 0}")});
        if (!wait_until([&] { return !window.form().plainTextEditQuistorSystem->toPlainText().isEmpty(); }))
            return 1;
        for (const qsizetype length : {qsizetype(700) * 1024, qsizetype(2) * 1024 * 1024}) {
            const QString frame = QStringLiteral("{\"type\": \"timestamp\", \"data\": {\"c\": \"128\", \"n\": \"")
                                  + QString(length, QLatin1Char('x')) + QStringLiteral("\"}}");
            const QString last = QStringLiteral("{\"type\": \"status\", \"data\": \"nach %1 KB\"}").arg(length / 1024);
            PauseMeter pauses(tick_ms);
            fake.send_frames({frame, QStringLiteral("{\"type\": \"status\", \"data\": 1}"),
                              QStringLiteral("{\"type\": \"status\", \"data\": 2}"), last});
            const bool arrived =
                wait_until([&] { return window.form().plainTextEditQuistorSystem->toPlainText().contains(last); });
            pauses.stop();
            const PauseMeter::Pause longest = pauses.longest();
            const bool met = pauses.longest_own_ms() <= target_pause_ms;
            std::printf("Rahmen von %lld KB und drei kleine danach durch das Fenster: längste Pause %lld ms (%lld ms "
                        "Rechenzeit, %lld ms Warten auf einen freien Prozessor), ohne dieses Warten %lld ms (Ziel: "
                        "höchstens %.0f ms) - %s\n",
                        qlonglong(frame.size() / 1024), qlonglong(longest.wall_ms), qlonglong(longest.cpu_ms),
                        qlonglong(longest.runqueue_ms), qlonglong(pauses.longest_own_ms()), target_pause_ms,
                        !arrived ? "nicht angekommen" : ziele.pruefen(met));
            status |= arrived ? 0 : 1;
        }
        window.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    return status;
}

constexpr int fenster_zielimpulse = 300;
constexpr int fenster_abstand_ms = 150;
// The large race's run 2: its runners up to this start position are timed already.
constexpr int schon_im_ziel = 1300;
constexpr double target_finish_pause_ms = 30.0;
constexpr qint64 target_wal_bytes = 4 * 1024 * 1024;
constexpr qint64 lauf_2_start = 468000000; // 13:00
constexpr int rundgang_ruhe_ms = 2000;
constexpr int seite_ruhe_ms = 1000;
constexpr double target_rundgang_mb = 10.0;
// The rows of 100 new times in the table and their log entries; the debug box and SQLite's page
// cache are bounded.
constexpr double target_je_100_mb = 0.3;

qint64 wal_bytes(const QString &db_path)
{
    return QFileInfo(db_path + QStringLiteral("-wal")).size();
}

// The heap in use, in bytes. The program runs in the application's event loop, which deletes what
// was handed to deleteLater() from a worker's thread (the signal carriers of the workers, and with
// them the connections holding a dropped preview's pieces). This benchmark turns the event loop by
// processEvents() outside any loop, where such deletions wait for ever; it lets them run first.
qint64 heap_bytes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// The windows of the sections before are gone, but the memory they let go is freed on their
// workers; a heap read meanwhile would fall with it. Waits until those workers are done.
void frueheres_freigegeben()
{
    for (QThreadPool *pool : QCoreApplication::instance()->findChildren<QThreadPool *>(Qt::FindDirectChildrenOnly))
        pool->waitForDone();
    heap_bytes();
}

int zahl(const QString &sql)
{
    return KovraDatabase::select_one_field(sql).toInt();
}

struct FensterErgebnis
{
    // Per finish: the longest pause without waits for a processor, and its longest processor time.
    QList<double> pausen;
    QList<double> rechenzeiten;
    qint64 laengste_ms = 0;
    PauseMeter::Pause laengste;
    qint64 laengste_rechenzeit_ms = 0;
    // Which finish held the window longest, and whether before its row stood in the table or
    // in the time after it (the poll's answer).
    int laengste_rechenzeit_nr = 0;
    bool laengste_rechenzeit_danach = false;
    qint64 wal_hoechstens = 0;
    qint64 wal = 0;
    qint64 speicher_nach_100 = 0;
    qint64 speicher_am_ende = 0;
    // The heap on the start page before the walk over the big pages and after each of two walks.
    qint64 speicher_vor_rundgang = 0;
    qint64 speicher_nach_rundgang_1 = 0;
    qint64 speicher_nach_rundgang_2 = 0;
};

// Run 2 of the large race with its first runners timed and the next ones on course.
void lauf_2_vorbereiten(int zielimpulse)
{
    // The bench's own rows, as the intake's writer would have stored them.
    const TimingTablesGuard::SetUpRows set_up;
    KovraTransaction transaction;
    const QString spaeter = QStringLiteral(
        "SELECT starter_id FROM startreihenfolge WHERE lauf = 2 AND startposition > %1").arg(schon_im_ziel);
    KovraDatabase::exec(QStringLiteral("DELETE FROM zeiten WHERE wettkampf_id = 1 AND lauf_nr = 2 AND starter_id IN (%1)")
                            .arg(spaeter));
    KovraDatabase::exec(QStringLiteral(
        "INSERT INTO zeiten (starter_id, wettkampf_id, lauf_nr, zeitstempel_start, gueltig, geraete_index, geraete_name)"
        " SELECT sr.starter_id, 1, 2, %1 + sr.startposition * 100000, 'AdS', sr.startposition, s.startnummer"
        " FROM startreihenfolge sr JOIN starter s ON s.id = sr.starter_id"
        " WHERE sr.lauf = 2 AND sr.startposition > %2 AND sr.startposition <= %3")
                            .arg(lauf_2_start)
                            .arg(schon_im_ziel)
                            .arg(schon_im_ziel + zielimpulse));
    transaction.commit();
}

// Runs the event loop for `ms`: the pages build their previews and tables off the window's thread.
void abwarten(int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, tick_ms);
}

// Participants and start list, results, every database table and every points list, each with the
// large race where it has a choice, and back to the start page.
void rundgang(Ui_MainWindow &f)
{
    const auto waehlen = [](QComboBox *box, int data) { box->setCurrentIndex(box->findData(data)); };
    const auto alle_tabs = [](QTabWidget *tabs, int ruhe_ms) {
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            emit tabs->tabBarClicked(tab);
            abwarten(ruhe_ms);
        }
    };
    f.actionTeilnehmer->trigger();
    waehlen(f.comboBoxWkvAktuelleVeranstaltung, Saisondatenbank::grosse_veranstaltung);
    waehlen(f.comboBoxWkvAkWettkampf, Saisondatenbank::grosses_rennen);
    alle_tabs(f.tabWidgetWkvTeilnehmer, rundgang_ruhe_ms);
    f.actionErgebnisliste->trigger();
    waehlen(f.comboBoxErgebnisseVeranstaltung, Saisondatenbank::grosse_veranstaltung);
    waehlen(f.comboBoxErgebnisseWettkampf, Saisondatenbank::grosses_rennen);
    abwarten(rundgang_ruhe_ms);
    f.actionDatenbank_anzeigen->trigger();
    alle_tabs(f.tabWidgetDatenbank, rundgang_ruhe_ms / 4);
    f.actionPunktelisten->trigger();
    alle_tabs(f.tabWidgetWkvPunktelisten, rundgang_ruhe_ms / 2);
    f.actionStartseite->trigger();
    abwarten(rundgang_ruhe_ms);
}

// A fresh season database in a folder of its own, and the real window on it talking to a fake
// device, with the page's own timers running: the running times on course count on every second,
// the queue and the course are polled every few seconds, the heartbeat and the status bar tick.
struct FensterMitAnlage
{
    static QString anlegen(const QTemporaryDir &ordner)
    {
        const QString saison = ordner.filePath(QStringLiteral("saison.sqlite"));
        Saisondatenbank::anlegen(saison, Saisondatenbank::Umfang::Saison);
        return saison;
    }

    explicit FensterMitAnlage(VelmorAppContext &context)
        : w(
              context, saison,
              [this](KovraConfig &config) {
                  config.set(QStringLiteral("Quistor"), QStringLiteral("host"), fake.host());
                  config.set(QStringLiteral("Quistor"), QStringLiteral("websocket_url"), fake.websocket_url());
              },
              [](WindowSeams &seams) {
                  seams.start_timer = [](QTimer &timer, int interval_ms) { timer.start(interval_ms); };
              })
    {
    }

    // Run 2 of the large race chosen on the device page, whose timing tab is shown.
    void lauf_2_zeitnehmen()
    {
        Ui_MainWindow &f = w->form();
        QuistorController &quistor = w->quistor();
        quistor.quistor_system_show();
        const auto waehlen = [](QComboBox *box, int data) { box->setCurrentIndex(box->findData(data)); };
        waehlen(f.comboBoxQuistorVeranstaltung, Saisondatenbank::grosse_veranstaltung);
        waehlen(f.comboBoxQuistorWettkampf, Saisondatenbank::grosses_rennen);
        waehlen(f.comboBoxQuistorDurchgang, 2);
        f.tabWidgetQuistor->setCurrentIndex(1);
        quistor.quistor_tab_click_handler(1);
        quistor.statusbar_handler().statusbar_update_websocket_state();
    }

    // Run 2 chosen as above, once the websocket is connected and the page laid out.
    void lauf_2_bereit(Ziele &ziele)
    {
        lauf_2_zeitnehmen();
        ziele.arbeit(wait_until([this] {
                         return w->quistor().websockets().websocket_client->state() == QAbstractSocket::ConnectedState;
                     }),
                     QStringLiteral("Websocket nicht verbunden"));
        abwarten(seite_ruhe_ms);
    }

    QTemporaryDir ordner{QCoreApplication::applicationDirPath() + QStringLiteral("/bench_intake-XXXXXX")};
    const QString saison = anlegen(ordner);
    FakeQuistor fake;
    Hauptfenster w;
};

// The finish of run 2 of the large race at start position `position`, as the device sends it.
FakeQuistor::Event lauf_2_ziel(int position, int n)
{
    const qint64 stamp = lauf_2_start + qint64(position) * 100000 + 520000 + (n * 7919) % 90000;
    const QString name = KovraDatabase::select_one_field(
                             QStringLiteral("SELECT geraete_name FROM zeiten WHERE wettkampf_id = 1 AND lauf_nr = 2"
                                            " AND geraete_index = :i"),
                             {{QStringLiteral(":i"), position}})
                             .toString();
    return {QString::number(position), QStringLiteral("128"), QString::number(stamp), name,
            QTime(0, 0).addMSecs(int(stamp / 10)).toString(QStringLiteral("HH:mm:ss.zzz")) + QLatin1Char('0'),
            QStringLiteral("2025-03-15"), QString()};
}

FensterErgebnis teil_fenster(VelmorAppContext &context, int zielimpulse, Ziele &ziele)
{
    frueheres_freigegeben();
    FensterErgebnis ergebnis;
    FensterMitAnlage fenster(context);
    const QString &saison = fenster.saison;
    FakeQuistor &fake = fenster.fake;
    Hauptfenster &w = fenster.w;
    lauf_2_vorbereiten(zielimpulse);
    Ui_MainWindow &f = w->form();
    QuistorController &quistor = w->quistor();
    fenster.lauf_2_zeitnehmen();
    QElapsedTimer waited;
    waited.start();
    while (quistor.websockets().websocket_client->state() != QAbstractSocket::ConnectedState
           && waited.elapsed() < patience_ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, tick_ms);
    ziele.arbeit(quistor.heat().lauf_nr == 2 && quistor.websockets().websocket_client->state() == QAbstractSocket::ConnectedState,
                 QStringLiteral("Lauf 2 gewählt und Websocket verbunden"));
    // The window is shown for the first time and lays the page out over several turns of the event
    // loop; at the finish line the page stands open long before the first runner arrives.
    abwarten(seite_ruhe_ms);

    const QTableView *tabelle = f.tableViewQuistorErgebnisse;
    const auto zeilen = [tabelle] {
        const auto *model = qobject_cast<const ResultsTableModel *>(tabelle->model());
        return model ? model->rowCount() : 0;
    };
    const int vorher = zeilen();
    for (int n = 1; n <= zielimpulse; ++n) {
        const FakeQuistor::Event event = lauf_2_ziel(schon_im_ziel + n, n);
        const Pause pause = laengste_pause(
            [&fake, &event] { fake.send_frames({FakeQuistor::timestamp_frame(event)}); },
            [&zeilen, vorher, n] { return zeilen() >= vorher + n; }, patience_ms, tick_ms);
        QElapsedTimer abstand;
        abstand.start();
        // The device's answer to the poll after the finish arrives meanwhile.
        PauseMeter danach(tick_ms);
        while (abstand.elapsed() < fenster_abstand_ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, tick_ms);
        danach.stop();
        const qint64 laengste = std::max(pause.eigene_ms, danach.longest_own_ms());
        const qint64 rechenzeit = std::max(pause.rechenzeit_ms, danach.longest_cpu_ms());
        ziele.arbeit(pause.fertig, QStringLiteral("Zielimpuls %1 kam nicht in die Tabelle").arg(n));
        ergebnis.pausen.append(double(laengste));
        ergebnis.rechenzeiten.append(double(rechenzeit));
        if (laengste > ergebnis.laengste_ms) {
            ergebnis.laengste_ms = laengste;
            ergebnis.laengste = pause.eigene_ms >= danach.longest_own_ms() ? pause.laengste : danach.longest();
        }
        if (rechenzeit > ergebnis.laengste_rechenzeit_ms) {
            ergebnis.laengste_rechenzeit_ms = rechenzeit;
            ergebnis.laengste_rechenzeit_nr = n;
            ergebnis.laengste_rechenzeit_danach = danach.longest_cpu_ms() > pause.rechenzeit_ms;
        }
        ergebnis.wal_hoechstens = std::max(ergebnis.wal_hoechstens, wal_bytes(saison));
        if (n == 100) {
            // The fake device runs in this process and records every request it served: that is
            // no memory of the window.
            fake.clear_journal();
            ergebnis.speicher_nach_100 = heap_bytes();
        }
    }
    fake.clear_journal();
    ergebnis.speicher_am_ende = heap_bytes();
    const int gestoppt = zahl(QStringLiteral("SELECT count(*) FROM zeiten WHERE wettkampf_id = 1 AND lauf_nr = 2"
                                             " AND gueltig = 'OK' AND geraete_index > %1").arg(schon_im_ziel));
    const int gezeigt = zahl(QStringLiteral("SELECT count(*) FROM zeiten WHERE wettkampf_id = 1 AND lauf_nr = 2"
                                            " AND gueltig NOT IN ('AdS', 'NaS')"));
    ziele.arbeit(gestoppt == zielimpulse && zeilen() == gezeigt,
                 QStringLiteral("%1 Zielzeiten gespeichert, %2 Zeilen gezeigt, %3 erwartet").arg(gestoppt).arg(zeilen()).arg(gezeigt));
    ergebnis.wal = wal_bytes(saison);

    f.actionStartseite->trigger();
    abwarten(rundgang_ruhe_ms);
    ergebnis.speicher_vor_rundgang = heap_bytes();
    rundgang(f);
    ergebnis.speicher_nach_rundgang_1 = heap_bytes();
    rundgang(f);
    ergebnis.speicher_nach_rundgang_2 = heap_bytes();
    return ergebnis;
}

constexpr int sicherung_abstand_ms = 200;
constexpr qint64 target_gespeichert_ms = 1000;

// The backup of the season database through the real window while the device sends a finish every
// 200 ms, beside the same backup written without the window: every finish must be stored within a
// second, the window's longest stall must stay within 50 ms, and the file must be whole.
void sicherung_neben_zeitnahme(VelmorAppContext &context, Ziele &ziele)
{
    frueheres_freigegeben();
    FensterMitAnlage fenster(context);
    Hauptfenster &w = fenster.w;
    QuistorController &quistor = w->quistor();
    const QString ohne_fenster = fenster.ordner.filePath(QStringLiteral("ohne_fenster.sql"));
    QElapsedTimer bare;
    bare.start();
    InitKovraDatabase(fenster.saison).backup_database(ohne_fenster);
    const qint64 bare_ms = bare.elapsed();

    constexpr int zielimpulse = 200;
    lauf_2_vorbereiten(zielimpulse);
    fenster.lauf_2_bereit(ziele);

    QDir().mkpath(DataFolders::user_data_path());
    const QString datei = DataFolders::user_data_path() + QStringLiteral("/velmor_db_backup_2026-02-03_14-05-06.sql");
    QFile::remove(datei);
    w.prompts->boxes.clear();
    const auto gestoppt = [] {
        return zahl(QStringLiteral("SELECT count(*) FROM zeiten WHERE wettkampf_id = 1 AND lauf_nr = 2 AND gueltig = 'OK'"
                                   " AND geraete_index > %1")
                        .arg(schon_im_ziel));
    };
    QElapsedTimer uhr;
    uhr.start();
    QList<qint64> gesendet;
    QList<double> gespeichert_nach;
    int waehrend = 0;
    bool fertig = false;
    qint64 dauer_ms = 0;
    PauseMeter pauses(tick_ms);
    w->form().actionDatenbankBackup->trigger();
    while (!(fertig && gespeichert_nach.size() == gesendet.size()) && uhr.elapsed() < patience_ms) {
        if (!fertig && (gesendet.isEmpty() || uhr.elapsed() - gesendet.last() >= sicherung_abstand_ms)
            && gesendet.size() < zielimpulse) {
            const int n = int(gesendet.size()) + 1;
            fenster.fake.send_frames({FakeQuistor::timestamp_frame(lauf_2_ziel(schon_im_ziel + n, n))});
            gesendet.append(uhr.elapsed());
        }
        QEventLoop tick;
        QTimer::singleShot(tick_ms, &tick, &QEventLoop::quit);
        tick.exec();
        const int jetzt = std::min<int>(gestoppt(), int(gesendet.size()));
        while (gespeichert_nach.size() < jetzt) {
            gespeichert_nach.append(double(uhr.elapsed() - gesendet.at(gespeichert_nach.size())));
            waehrend += fertig ? 0 : 1;
        }
        if (!fertig && !w.prompts->boxes.isEmpty()) {
            fertig = true;
            dauer_ms = uhr.elapsed();
            pauses.stop();
        }
    }
    pauses.stop();
    QFile file(datei);
    const bool ganz = file.open(QIODevice::ReadOnly) && file.size() > 1000 && file.seek(file.size() - 40)
                      && file.readAll().endsWith("COMMIT;\nPRAGMA foreign_keys=ON;\n");
    const QString box = w.prompts->boxes.isEmpty() ? QString() : w.prompts->boxes.first().text;
    const bool alarm = quistor.statusbar_handler().statusbar_websocket_widget->text().startsWith(
        QStringLiteral("Zeiten werden nicht gespeichert"));

    std::printf("Datenbank-Backup der Saisondatenbank (%.0f MB) im Fenster neben der Zeitnahme, ein Zielimpuls alle %d "
                "ms:\n",
                double(QFileInfo(fenster.saison).size()) / 1e6, sicherung_abstand_ms);
    std::printf("  Backup in %lld ms, zum Vergleich ohne Fenster %lld ms; Datei %s - %s\n", qlonglong(dauer_ms),
                qlonglong(bare_ms), ganz ? "vollständig" : "unvollständig", ziele.pruefen(fertig && ganz));
    std::printf("  %lld Zielimpulse, %d davon während des Backups gespeichert, gespeichert nach Median %.0f ms, "
                "höchstens %.0f ms (Ziel: höchstens %lld ms) - %s\n",
                qlonglong(gesendet.size()), waehrend, gespeichert_nach.isEmpty() ? 0.0 : median(gespeichert_nach),
                gespeichert_nach.isEmpty() ? 0.0 : percentile(gespeichert_nach, 1.0),
                qlonglong(target_gespeichert_ms),
                ziele.pruefen(!gespeichert_nach.isEmpty() && gespeichert_nach.size() == gesendet.size()
                              && percentile(gespeichert_nach, 1.0) <= double(target_gespeichert_ms)));
    std::printf("  längste Pause der Oberfläche ohne Warten auf einen freien Prozessor %lld ms (%lld ms Rechenzeit) "
                "(Ziel: höchstens %.0f ms) - %s\n",
                qlonglong(pauses.longest_own_ms()), qlonglong(pauses.longest().cpu_ms), target_pause_ms,
                ziele.pruefen(double(pauses.longest_own_ms()) <= target_pause_ms));
    std::printf("  Speicheralarm: %s - %s\n", alarm ? "gezeigt" : "keiner", ziele.pruefen(!alarm));
    ziele.arbeit(waehrend > 0, QStringLiteral("kein Zielimpuls wurde während des Backups gespeichert"));
    ziele.arbeit(w.prompts->boxes.size() == 1 && box.startsWith(QStringLiteral("Ein Backup der Datenbank wurde")),
                 QStringLiteral("unerwartete Boxen: ") + box.left(200));
    QFile::remove(datei);
}

// The flood: start impulses as a device sends them when every start is sent again, 10,000 a
// second for 10 s, 100 every 10 ms from a thread of its own; among them a real finish 3, 6 and 9 s in.
constexpr int flut_je_sekunde = 10000;
constexpr int flut_sekunden = 10;
constexpr int flut_abstand_ms = 10;
constexpr int flut_rahmen = flut_je_sekunde * flut_sekunden;
constexpr qint64 flut_ziele_ms[] = {3000, 6000, 9000};
// The timing indexes of the flood's starts, past every runner of the large race.
constexpr int flut_erster_index = 100000;
constexpr double target_flut_mb = 20.0;

// What the process holds resident, in bytes: the heap in use plus what its arenas keep free.
qint64 resident_bytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// A finish behind a flood of frames through the real window with its own timers: each finish
// must be stored within a second of being sent, every frame must be stored, and the heap after
// the flood must be within 20 MB of the heap before it. Beside it the same window's finish sent
// with no flood.
void ziel_hinter_flut(VelmorAppContext &context, Ziele &ziele)
{
    frueheres_freigegeben();
    FensterMitAnlage fenster(context);
    FakeQuistor &fake = fenster.fake;
    QuistorController &quistor = fenster.w->quistor();
    constexpr int ziele_mit_vergleich = int(std::size(flut_ziele_ms)) + 1;
    lauf_2_vorbereiten(ziele_mit_vergleich);
    fenster.lauf_2_bereit(ziele);
    QList<FakeQuistor::Event> zielimpulse;
    for (int n = 1; n <= ziele_mit_vergleich; ++n)
        zielimpulse.append(lauf_2_ziel(schon_im_ziel + n, n));
    const auto gespeichert = [](const FakeQuistor::Event &ziel) {
        return KovraDatabase::select_one_field(
                   QStringLiteral("SELECT zeitstempel_ziel FROM zeiten WHERE wettkampf_id = 1 AND lauf_nr = 2 AND "
                                  "geraete_index = :i"),
                   {{QStringLiteral(":i"), ziel.i}})
                   .toString()
               == ziel.m;
    };
    const auto eins = [] {
        QEventLoop tick;
        QTimer::singleShot(tick_ms, &tick, &QEventLoop::quit);
        tick.exec();
    };
    QElapsedTimer uhr;
    uhr.start();

    // The reference: the first finish with no flood.
    fake.send_frames({FakeQuistor::timestamp_frame(zielimpulse.first())});
    while (!gespeichert(zielimpulse.first()) && uhr.elapsed() < patience_ms)
        eins();
    const qint64 ohne_flut_ms = uhr.elapsed();
    abwarten(seite_ruhe_ms);
    fake.clear_journal();
    frueheres_freigegeben();
    const qint64 heap_vorher = heap_bytes();
    const qint64 resident_vorher = resident_bytes();

    std::array<std::atomic<qint64>, std::size(flut_ziele_ms)> gesendet;
    for (std::atomic<qint64> &ms : gesendet)
        ms = -1;
    std::atomic<bool> flut_gesendet{false};
    const QString tag = QStringLiteral("2025-03-15");
    uhr.restart();
    PauseMeter pauses(tick_ms);
    std::thread sender([&] {
        std::size_t naechstes = 0;
        for (int runde = 0; runde < flut_rahmen / (flut_je_sekunde * flut_abstand_ms / 1000); ++runde) {
            while (uhr.elapsed() < qint64(runde) * flut_abstand_ms)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            QStringList frames;
            const int je_runde = flut_je_sekunde * flut_abstand_ms / 1000;
            for (int k = 0; k < je_runde; ++k) {
                const int index = flut_erster_index + runde * je_runde + k;
                const qint64 stamp = lauf_2_start + index;
                frames << FakeQuistor::timestamp_frame(
                    {QString::number(index), QStringLiteral("1"), QString::number(stamp), QString::number(index),
                     QTime(0, 0).addMSecs(int(stamp / 10)).toString(QStringLiteral("HH:mm:ss.zzz")) + QLatin1Char('0'),
                     tag, QString()});
                if (k == je_runde / 2 && naechstes < std::size(flut_ziele_ms)
                    && uhr.elapsed() >= flut_ziele_ms[naechstes]) {
                    frames << FakeQuistor::timestamp_frame(zielimpulse.at(qsizetype(naechstes) + 1));
                    gesendet[naechstes++] = uhr.elapsed();
                }
            }
            fake.send_frames(frames);
        }
        flut_gesendet = true;
    });
    QList<double> gespeichert_nach(qsizetype(std::size(flut_ziele_ms)), -1.0);
    const auto alle_ziele = [&] {
        return std::none_of(gespeichert_nach.cbegin(), gespeichert_nach.cend(), [](double ms) { return ms < 0; });
    };
    const auto flut_im_protokoll = [] {
        return zahl(QStringLiteral("SELECT count(*) FROM ereignis_log WHERE station = 1 AND geraete_index >= %1")
                        .arg(flut_erster_index));
    };
    int protokolliert = 0;
    qint64 zuletzt_gezaehlt = 0;
    while (!(flut_gesendet && alle_ziele() && protokolliert == flut_rahmen) && uhr.elapsed() < patience_ms) {
        eins();
        for (qsizetype n = 0; n < gespeichert_nach.size(); ++n)
            if (gespeichert_nach.at(n) < 0 && gesendet[std::size_t(n)] >= 0 && gespeichert(zielimpulse.at(n + 1)))
                gespeichert_nach[n] = double(uhr.elapsed() - gesendet[std::size_t(n)]);
        if (flut_gesendet && uhr.elapsed() - zuletzt_gezaehlt >= 200) {
            zuletzt_gezaehlt = uhr.elapsed();
            protokolliert = flut_im_protokoll();
        }
    }
    const qint64 alle_ms = uhr.elapsed();
    pauses.stop();
    sender.join();
    // What the window does after the last frame (the polls the impulses triggered) belongs to the flood.
    abwarten(rundgang_ruhe_ms);
    fake.clear_journal();
    fake.clear_events();
    frueheres_freigegeben();
    const qint64 heap_nachher = heap_bytes();
    const qint64 resident_nachher = resident_bytes();
    const bool alarm = quistor.statusbar_handler().statusbar_websocket_widget->text().startsWith(
        QStringLiteral("Zeiten werden nicht gespeichert"));

    std::printf("Zielimpulse hinter einer Flut von %d Startimpulsen (%d je Sekunde, %d s) durch das Fenster mit seinen "
                "Zeitgebern:\n",
                flut_rahmen, flut_je_sekunde, flut_sekunden);
    std::printf("  Zielimpuls ohne Flut gespeichert nach %lld ms\n", qlonglong(ohne_flut_ms));
    QStringList nach;
    for (qsizetype n = 0; n < gespeichert_nach.size(); ++n)
        nach << (gespeichert_nach.at(n) < 0 ? QStringLiteral("nicht gespeichert")
                                            : QStringLiteral("%1 ms").arg(gespeichert_nach.at(n), 0, 'f', 0));
    std::printf("  Zielimpulse nach %s s gespeichert nach %s (Ziel: höchstens %lld ms) - %s\n",
                qPrintable(QStringLiteral("%1, %2 und %3").arg(flut_ziele_ms[0] / 1000).arg(flut_ziele_ms[1] / 1000).arg(flut_ziele_ms[2] / 1000)),
                qPrintable(nach.join(QStringLiteral(", "))), qlonglong(target_gespeichert_ms),
                ziele.pruefen(alle_ziele() && percentile(gespeichert_nach, 1.0) <= double(target_gespeichert_ms)));
    std::printf("  %d von %d Startimpulsen gespeichert, alle nach %lld ms - %s\n", protokolliert, flut_rahmen,
                qlonglong(alle_ms), ziele.pruefen(protokolliert == flut_rahmen));
    std::printf("  längste Pause der Oberfläche ohne Warten auf einen freien Prozessor %lld ms (%lld ms Rechenzeit) "
                "(Ziel: höchstens %.0f ms) - %s\n",
                qlonglong(pauses.longest_own_ms()), qlonglong(pauses.longest().cpu_ms), target_pause_ms,
                ziele.pruefen(double(pauses.longest_own_ms()) <= target_pause_ms));
    const double mehr_mb = double(heap_nachher - heap_vorher) / 1e6;
    std::printf("  belegter Speicher vor der Flut %.1f MB, danach %+.1f MB (Ziel: höchstens %+.0f MB) - %s\n",
                double(heap_vorher) / 1e6, mehr_mb, target_flut_mb, ziele.pruefen(mehr_mb <= target_flut_mb));
    std::printf("  Prozess im Speicher vor der Flut %.1f MB, danach %+.1f MB\n", double(resident_vorher) / 1e6,
                double(resident_nachher - resident_vorher) / 1e6);
    std::printf("  Speicheralarm: %s - %s\n", alarm ? "gezeigt" : "keiner", ziele.pruefen(!alarm));
}

constexpr int strecke_zielimpulse = 300;
// The heap is read after every finish once the window has settled into the rhythm, and its trend
// taken. The bounded caches fill over the first hundred finishes: the laid-out texts of each table
// (a few hundred per view), the debug box's document, SQLite's page caches. Read before they are
// full, their fill would count six times in the growth of 20 minutes the 200 finishes after it
// stand for; and the debug box's buffer, compacted every few dozen finishes, moves a single reading
// by as much as the window gains in 200.
constexpr int strecke_eingelaufen = 100;
// The heap the window may gain over 20 minutes of timing (1,200 finishes), per 100 finishes.
constexpr double target_strecke_je_100_mb = 1.0 / 12.0;

struct StreckeErgebnis
{
    QList<double> pausen;
    QList<double> rechenzeiten;
    PauseMeter::Pause laengste;
    qint64 laengste_ms = 0;
    qint64 speicher_eingelaufen = 0;
    qint64 speicher_am_ende = 0;
    // The heap after each finish from then on, in MB by finishes.
    QList<std::pair<double, double>> speicher_verlauf;
    // Of it SQLite's own (page caches, statements), which stops growing at its limits.
    qint64 sqlite_eingelaufen = 0;
    qint64 sqlite_am_ende = 0;
};

// The real window on the season's database timing run 2 of the large race from its first runner,
// with `auf_der_strecke` runners on course on the fake device: a finish, then the next start,
// each followed by the device's answer to the poll the impulse triggers. Per finish its longest
// pause without the waits for a processor, from the impulse until its row stands in the table
// and the poll's answer is shown.
StreckeErgebnis teil_auf_der_strecke(VelmorAppContext &context, int auf_der_strecke, Ziele &ziele)
{
    frueheres_freigegeben();
    StreckeErgebnis ergebnis;
    FensterMitAnlage fenster(context);
    FakeQuistor &fake = fenster.fake;
    Hauptfenster &w = fenster.w;
    {
        const TimingTablesGuard::SetUpRows set_up;
        KovraDatabase::exec(QStringLiteral("DELETE FROM zeiten WHERE wettkampf_id = 1 AND lauf_nr = 2"));
    }
    Ui_MainWindow &f = w->form();
    QuistorController &quistor = w->quistor();
    fenster.lauf_2_zeitnehmen();
    ziele.arbeit(wait_until([&] {
                     return quistor.websockets().websocket_client->state() == QAbstractSocket::ConnectedState;
                 }),
                 QStringLiteral("Websocket verbunden"));
    abwarten(seite_ruhe_ms);

    const QTableView *tabelle = f.tableViewQuistorErgebnisse;
    const QTableView *strecke = f.tableViewQuistorActive;
    const auto zeilen = [](const QTableView *view) {
        const QAbstractItemModel *model = view->model();
        return qobject_cast<const CustomTableModel *>(model) || qobject_cast<const ResultsTableModel *>(model)
                   ? model->rowCount()
                   : 0;
    };
    int startnummer = 0;
    const auto starten = [&] {
        fake.queue(QString::number(++startnummer));
        fake.trigger_start();
    };
    for (int n = 0; n < auf_der_strecke; ++n) {
        starten();
        wait_until([&] { return zeilen(strecke) == n + 1; });
    }
    ziele.arbeit(zeilen(strecke) == auf_der_strecke,
                 QStringLiteral("%1 Läufer auf der Strecke gezeigt, %2 erwartet").arg(zeilen(strecke)).arg(auf_der_strecke));
    // The poll answers for the impulses arrive meanwhile, as at the finish line.
    const auto danach = [](PauseMeter &meter) {
        QElapsedTimer abstand;
        abstand.start();
        while (abstand.elapsed() < fenster_abstand_ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, tick_ms);
        meter.stop();
    };
    for (int n = 1; n <= strecke_zielimpulse; ++n) {
        const Pause pause = laengste_pause([&fake] { fake.trigger_finish(); },
                                           [&] { return zeilen(tabelle) >= n; }, patience_ms, tick_ms);
        PauseMeter nach_ziel(tick_ms);
        danach(nach_ziel);
        ziele.arbeit(pause.fertig, QStringLiteral("Zielimpuls %1 kam nicht in die Tabelle").arg(n));
        const qint64 laengste = std::max(pause.eigene_ms, nach_ziel.longest_own_ms());
        ergebnis.pausen.append(double(laengste));
        ergebnis.rechenzeiten.append(double(std::max(pause.rechenzeit_ms, nach_ziel.longest_cpu_ms())));
        if (laengste > ergebnis.laengste_ms) {
            ergebnis.laengste_ms = laengste;
            ergebnis.laengste = pause.eigene_ms >= nach_ziel.longest_own_ms() ? pause.laengste : nach_ziel.longest();
        }
        const Pause start = laengste_pause(starten, [&] { return zeilen(strecke) == auf_der_strecke; }, patience_ms,
                                           tick_ms);
        PauseMeter nach_start(tick_ms);
        danach(nach_start);
        ergebnis.laengste_ms = std::max({ergebnis.laengste_ms, start.eigene_ms, nach_start.longest_own_ms()});
        // The fake device runs in this process and records every request and event: that is no
        // memory of the window.
        fake.clear_events();
        if (n >= strecke_eingelaufen) {
            fake.clear_journal();
            const qint64 heap = heap_bytes();
            ergebnis.speicher_verlauf.append({double(n), double(heap) / 1e6});
            if (n == strecke_eingelaufen) {
                ergebnis.speicher_eingelaufen = heap;
                ergebnis.sqlite_eingelaufen = sqlite3_memory_used();
            }
        }
    }
    ergebnis.speicher_am_ende = heap_bytes();
    ergebnis.sqlite_am_ende = sqlite3_memory_used();
    const int gestoppt = zahl(QStringLiteral("SELECT count(*) FROM zeiten WHERE wettkampf_id = 1 AND lauf_nr = 2 AND gueltig = 'OK'"));
    const int unterwegs = zahl(QStringLiteral("SELECT count(*) FROM zeiten WHERE wettkampf_id = 1 AND lauf_nr = 2 AND gueltig = 'AdS'"));
    ziele.arbeit(gestoppt == strecke_zielimpulse && unterwegs == auf_der_strecke && zeilen(tabelle) == gestoppt
                     && zeilen(strecke) == auf_der_strecke,
                 QStringLiteral("%1 Zielzeiten gespeichert und %2 gezeigt, %3 Läufer auf der Strecke gespeichert und %4 "
                                "gezeigt")
                     .arg(gestoppt)
                     .arg(zeilen(tabelle))
                     .arg(unterwegs)
                     .arg(zeilen(strecke)));
    return ergebnis;
}

void strecke_zeigen(int auf_der_strecke, const StreckeErgebnis &ergebnis, Ziele &ziele)
{
    std::printf("Fenster auf der Saisondatenbank, 2. Lauf des großen Rennens vom ersten Läufer an, %d Läufer auf der "
                "Strecke: %d Zielimpulse, nach jedem ein Start, je %d ms Abstand\n",
                auf_der_strecke, strecke_zielimpulse, fenster_abstand_ms);
    std::printf("  längste Pause je Zielimpuls ohne das Warten auf einen freien Prozessor, bis zur Antwort der Anlage: "
                "Median %.0f ms, 95. Perzentil %.0f ms, höchstens %.0f ms (%lld ms Rechenzeit, %lld ms Warten auf einen "
                "Prozessor) (Ziel: höchstens %.0f ms) - %s\n",
                median(ergebnis.pausen), percentile(ergebnis.pausen, 0.95), percentile(ergebnis.pausen, 1.0),
                qlonglong(ergebnis.laengste.cpu_ms), qlonglong(ergebnis.laengste.runqueue_ms), target_finish_pause_ms,
                ziele.pruefen(percentile(ergebnis.pausen, 1.0) <= target_finish_pause_ms));
    std::printf("  längste Pause überhaupt, auch bei den Starts: %lld ms (Ziel: höchstens %.0f ms) - %s\n",
                qlonglong(ergebnis.laengste_ms), target_pause_ms,
                ziele.pruefen(double(ergebnis.laengste_ms) <= target_pause_ms));
    std::printf("  längste Rechenzeit der Oberfläche je Zielimpuls: Median %.0f ms, höchstens %.0f ms\n",
                median(ergebnis.rechenzeiten), percentile(ergebnis.rechenzeiten, 1.0));
    const double je_100 = slope_per_100(ergebnis.speicher_verlauf);
    std::printf("  belegter Speicher nach %d Zielimpulsen %.1f MB, am Ende %.1f MB, im Verlauf nach jedem Zielimpuls "
                "%+.3f MB je 100 Zielimpulse (Ziel: höchstens %+.3f MB, 1 MB in 20 Minuten) - %s\n",
                strecke_eingelaufen, double(ergebnis.speicher_eingelaufen) / 1e6, double(ergebnis.speicher_am_ende) / 1e6,
                je_100, target_strecke_je_100_mb, ziele.pruefen(je_100 <= target_strecke_je_100_mb));
    std::printf("  davon SQLite: %.1f MB, am Ende %.1f MB\n", double(ergebnis.sqlite_eingelaufen) / 1e6,
                double(ergebnis.sqlite_am_ende) / 1e6);
}

// Returns the size of the write-ahead log after its runs.
qint64 intake_figures(Ziele &ziele)
{
    // Beside the executable, in the build folder: a disk, where every commit waits for the flush.
    const QString folder = QCoreApplication::applicationDirPath();
    RaceFixture fx(folder);
    const int race = fx.wettkampf({});
    const int runners = 2 * latency_events + burst_events;
    {
        KovraTransaction transaction;
        for (int i = 0; i < runners; ++i)
            fx.starter({});
        transaction.commit();
    }
    put_on_course(race, runners);
    const QString file_system = QString::fromUtf8(QStorageInfo(fx.db().folder()).fileSystemType());

    FakeQuistor fake;
    Intake intake(fake.websocket_url(), fx.db().path(), race);
    BareStatements bare(fx.db().path(), race);
    if (!fake.listening() || !intake.connect() || !bare.ready()) {
        ziele.arbeit(false, QStringLiteral("Aufbau gescheitert (Gerät, Websocket oder sqlite3: %1)").arg(bare.error()));
        return 0;
    }
    const QDate today = QDate::currentDate();

    // One impulse at a time, each waited for; the bare statements take the next runners in turn.
    QList<double> through_intake;
    QList<double> through_bare;
    for (int i = 1; i <= latency_events; ++i) {
        const qint64 sent_ns = intake.clock.nsecsElapsed();
        fake.send_frames({FakeQuistor::timestamp_frame(finish(i, today))});
        if (!intake.wait_for(i)) {
            ziele.arbeit(false, QStringLiteral("Impuls %1 kam nicht an").arg(i));
            return 0;
        }
        through_intake.append(double(intake.committed_ns - sent_ns) / 1e6);
        const double bare_ms = bare.store(finish(latency_events + i, today));
        if (bare_ms < 0) {
            ziele.arbeit(false, QStringLiteral("Die reinen Anweisungen scheiterten: %1").arg(bare.error()));
            return 0;
        }
        through_bare.append(bare_ms);
    }
    const double median = percentile(through_intake, 0.5);
    const double bare_median = percentile(through_bare, 0.5);
    const double ratio = median / bare_median;
    std::printf("Zielimpulse vom Websocket bis zum Commit: %d nacheinander, Datenbank auf %s (%s)\n", latency_events,
                qPrintable(file_system), qPrintable(fx.db().path()));
    if (file_system == QLatin1String("tmpfs"))
        std::printf("  Achtung: tmpfs liegt im Speicher, die Commits warten auf keine Platte.\n");
    std::printf("  Websocket, Ereignisprotokoll, Zielzeit (Median / 95. Perzentil): %.2f ms / %.2f ms\n", median,
                percentile(through_intake, 0.95));
    std::printf("  Dieselben zwei Anweisungen direkt über sqlite3, ein Commit je Impuls: %.2f ms / %.2f ms\n", bare_median,
                percentile(through_bare, 0.95));
    std::printf("Verhältnis der Mediane: %.2f (Ziel: höchstens %.0fx) - %s\n", ratio, target_ratio,
                ziele.pruefen(ratio <= target_ratio));

    // The burst comes from another thread, so this thread's timer measures only the intake.
    const int first = 2 * latency_events + 1;
    const int last = 2 * latency_events + burst_events;
    QStringList frames;
    for (int index = first; index <= last; ++index)
        frames << FakeQuistor::timestamp_frame(finish(index, today));
    PauseMeter pauses(tick_ms);
    const qint64 burst_start = intake.clock.elapsed();
    std::thread sender([&fake, &frames] { fake.send_frames(frames); });
    const bool arrived = intake.wait_for(latency_events + burst_events);
    const qint64 burst_ms = intake.clock.elapsed() - burst_start;
    pauses.stop();
    sender.join();
    const auto [logged, stamped] = stored(first, last);
    const bool complete = arrived && logged == burst_events && stamped == burst_events;
    std::printf("Stoß von %d Zielimpulsen in %lld ms: %d Ereignisse, %d Zielzeiten gespeichert - %s\n", burst_events,
                qlonglong(burst_ms), logged, stamped, complete ? "vollständig" : "UNVOLLSTÄNDIG");
    const PauseMeter::Pause longest = pauses.longest();
    std::printf("  längste Pause eines %d-ms-Zeitgebers der Oberfläche: %lld ms (%lld ms Rechenzeit, %lld ms Warten "
                "auf einen freien Prozessor, der Rest Warten, meist auf die Platte)\n",
                tick_ms, qlonglong(longest.wall_ms), qlonglong(longest.cpu_ms), qlonglong(longest.runqueue_ms));
    std::printf("  längste Pause ohne das Warten auf einen freien Prozessor: %lld ms (Ziel: höchstens %.0f ms) - %s\n",
                qlonglong(pauses.longest_own_ms()), target_pause_ms,
                ziele.pruefen(pauses.longest_own_ms() <= target_pause_ms));
    std::printf("  zum Vergleich der längste Durchgang der reinen Anweisungen oben: %.0f ms\n",
                percentile(through_bare, 1.0));
    ziele.arbeit(complete, QStringLiteral("Stoß von %1 Zielimpulsen unvollständig").arg(burst_events));
    return wal_bytes(fx.db().path());
}

} // namespace

int main(int argc, char *argv[])
{
    // The heap figures count what the program holds. glibc's per-thread caches keep freed blocks,
    // which count as in use, and fill over the first few hundred finishes: growth read over 200
    // finishes and scaled to a day would count their filling six times. The benchmark runs
    // without them (they cannot be turned off once the process runs).
    if (!qEnvironmentVariableIsSet("GLIBC_TUNABLES")) {
        qputenv("GLIBC_TUNABLES", "glibc.malloc.tcache_count=0");
        execv("/proc/self/exe", argv);
        std::perror("bench_intake: Neustart ohne die Speicherzwischenlager der Threads");
        return 1;
    }
    BenchContext context(argc, argv);
    Ziele ziele;
    // "strecke" times only the window with runners on course, for a quick look.
    const bool nur_strecke = argc > 1 && QByteArray(argv[1]) == "strecke";
    const auto strecke = [&] {
        for (const int auf_der_strecke : {3, 20}) {
            strecke_zeigen(auf_der_strecke, teil_auf_der_strecke(context.app(), auf_der_strecke, ziele), ziele);
            std::fflush(stdout);
        }
    };
    if (nur_strecke) {
        strecke();
        return ziele.exit_code();
    }
    // "impulse" times only the impulses without the window, for a quick look.
    if (argc > 1 && QByteArray(argv[1]) == "impulse") {
        intake_figures(ziele);
        return ziele.exit_code();
    }
    // "speichern" times only the finishes beside the big stores, for a quick look.
    if (argc > 1 && QByteArray(argv[1]) == "speichern") {
        finishes_beside_stores(context.app(), ziele);
        return ziele.exit_code();
    }
    // "backup" times only the backup of the season database beside timing, for a quick look.
    if (argc > 1 && QByteArray(argv[1]) == "backup") {
        sicherung_neben_zeitnahme(context.app(), ziele);
        return ziele.exit_code();
    }
    // "flut" times only the finishes behind a flood of frames, for a quick look.
    if (argc > 1 && QByteArray(argv[1]) == "flut") {
        ziel_hinter_flut(context.app(), ziele);
        return ziele.exit_code();
    }
    // A first number gives another number of finishes for the window, for a quick look.
    const int zielimpulse = argc > 1 ? std::max(101, QString::fromLocal8Bit(argv[1]).toInt()) : fenster_zielimpulse;
    const qint64 wal = intake_figures(ziele);
    ziele.arbeit(oversized_frames(context.app(), ziele) == 0, QStringLiteral("Übergroße Rahmen kamen nicht an"));
    std::fflush(stdout);
    finishes_beside_stores(context.app(), ziele);
    std::fflush(stdout);
    sicherung_neben_zeitnahme(context.app(), ziele);
    std::fflush(stdout);
    ziel_hinter_flut(context.app(), ziele);
    std::fflush(stdout);

    strecke();

    const FensterErgebnis fenster = teil_fenster(context.app(), zielimpulse, ziele);
    std::printf("Fenster auf der Saisondatenbank, 2. Lauf des Rennens mit %d Startern: %d Zielimpulse im Abstand von %d "
                "ms auf der Zeitnahme-Seite, die %d Zeiten zeigt\n",
                Saisondatenbank::grosses_rennen_starter, zielimpulse, fenster_abstand_ms, schon_im_ziel);
    std::printf("  längste Pause je Zielimpuls ohne das Warten auf einen freien Prozessor: Median %.0f ms, 95. Perzentil "
                "%.0f ms, höchstens %lld ms (davon %lld ms Rechenzeit, der Rest Warten, meist auf die Platte)\n",
                median(fenster.pausen), percentile(fenster.pausen, 0.95), qlonglong(fenster.laengste_ms),
                qlonglong(fenster.laengste.cpu_ms));
    std::printf("  längste Rechenzeit der Oberfläche je Zielimpuls: Median %.0f ms, 95. Perzentil %.0f ms, höchstens %lld "
                "ms (Ziel: höchstens %.0f ms) - %s\n",
                median(fenster.rechenzeiten), percentile(fenster.rechenzeiten, 0.95),
                qlonglong(fenster.laengste_rechenzeit_ms), target_finish_pause_ms,
                ziele.pruefen(double(fenster.laengste_rechenzeit_ms) <= target_finish_pause_ms));
    std::printf("  erster Zielimpuls %.0f ms; der längste war Nr. %d, %s\n", fenster.rechenzeiten.value(0),
                fenster.laengste_rechenzeit_nr,
                fenster.laengste_rechenzeit_danach ? "in der Zeit danach (Abfrage der Anlage)"
                                                   : "bis seine Zeile in der Tabelle stand");
    const double je_100 =
        double(fenster.speicher_am_ende - fenster.speicher_nach_100) / 1e6 * 100.0 / (zielimpulse - 100);
    std::printf("  belegter Speicher nach 100 Zielimpulsen %.1f MB, am Ende %.1f MB: %+.2f MB je 100 Zielimpulse (Ziel: "
                "höchstens %+.1f MB) - %s\n",
                double(fenster.speicher_nach_100) / 1e6, double(fenster.speicher_am_ende) / 1e6, je_100,
                target_je_100_mb, ziele.pruefen(je_100 <= target_je_100_mb));
    const double rundgang_1 = double(fenster.speicher_nach_rundgang_1 - fenster.speicher_vor_rundgang) / 1e6;
    const double rundgang_2 = double(fenster.speicher_nach_rundgang_2 - fenster.speicher_vor_rundgang) / 1e6;
    std::printf("Belegter Speicher auf der Startseite vor dem Gang über Teilnehmer, Startliste, Ergebnisse, "
                "Datenbanktabellen und Punktelisten %.1f MB, danach %+.1f MB, nach einem zweiten Gang %+.1f MB (Ziel: "
                "höchstens %+.0f MB) - %s\n",
                double(fenster.speicher_vor_rundgang) / 1e6, rundgang_1, rundgang_2, target_rundgang_mb,
                ziele.pruefen(rundgang_1 <= target_rundgang_mb && rundgang_2 <= target_rundgang_mb));
    std::printf("Write-Ahead-Log nach den Läufen: %.2f MB (Impulse oben), %.2f MB (Fenster, höchstens %.2f MB dabei) "
                "(Ziel: höchstens %.0f MB) - %s\n",
                double(wal) / 1048576.0, double(fenster.wal) / 1048576.0, double(fenster.wal_hoechstens) / 1048576.0,
                double(target_wal_bytes) / 1048576.0,
                ziele.pruefen(wal <= target_wal_bytes && fenster.wal_hoechstens <= target_wal_bytes));
    return ziele.exit_code();
}
