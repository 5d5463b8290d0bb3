// The full result list of a large federation race (statement, rows, race penalty, HTML) against
// the same statement run bare through SQLite's C library in the same run, and the longest pause
// of the window while the results page refreshes that race against the pause of laying the same
// list out in one go.

#include "bench_window.h"
#include "core/config.h"
#include "database/database.h"
#include "database/transaction.h"
#include "mainwindow/ergebnisse/ergebnisse_controller.h"
#include "mainwindow/mainwindow.h"
#include "results/ergebnisse.h"
#include "support/racefixture.h"
#include "support/testseams.h"
#include "ui/form/mainwindow_form.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>

#include <time.h>

namespace {

constexpr int starter_count = 2000;
constexpr int class_count = 20;
constexpr int association_count = 8;
constexpr int repetitions = 15;
constexpr double target_ms = 100.0;
constexpr double target_ratio = 3.0;
constexpr int page_repetitions = 5;
constexpr int tick_ms = 10;
constexpr double target_pause_ms = 50.0;

// A run state and time drawn like a real race: mostly valid, some out, a few not started.
QString run_text(std::mt19937 &random, int base)
{
    const int draw = int(random() % 100);
    const int time = base + int(random() % 1500);
    if (draw < 85)
        return QStringLiteral("OK %1").arg(time);
    if (draw < 90)
        return QStringLiteral("NiZ");
    if (draw < 94)
        return QStringLiteral("DQ %1").arg(time);
    if (draw < 97)
        return QStringLiteral("NaS");
    return QStringLiteral("-");
}

int build_race(RaceFixture &fx)
{
    KovraTransaction transaction;
    const int race = fx.wettkampf({.name = QStringLiteral("Riesenslalom"),
                                   .laeufe = 2,
                                   .modus = 2,
                                   .f_wert = 1010,
                                   .schiedsrichter = QStringLiteral("Huber"),
                                   .kurssetzer = R"({"1": "Berger", "2": "Wolf"})"});
    QList<int> classes;
    for (int i = 0; i < class_count; ++i) {
        const bool women = i % 2 == 0;
        classes.append(fx.klasse(QStringLiteral("Klasse %1").arg(i), QStringLiteral("K%1").arg(i),
                                 women ? QStringLiteral("w") : QStringLiteral("m"), i / 2 + 1));
    }
    std::mt19937 random(29);
    for (int i = 0; i < starter_count; ++i) {
        const int klasse = int(random() % class_count);
        const int association = int(random() % (association_count + 1));
        const int starter =
            fx.starter({.geschlecht = klasse % 2 == 0 ? QStringLiteral("w") : QStringLiteral("m"),
                        .jahrgang = 1960 + int(random() % 55),
                        .verein = QStringLiteral("Skiclub %1").arg(random() % 60),
                        .verband = association == 0 ? QVariant() : QVariant(QStringLiteral("SV%1").arg(association)),
                        .code = random() % 3 == 0 ? QVariant() : QVariant(QString::number(100000 + i)),
                        .punkte = random() % 4 == 0 ? QVariant() : QVariant(double(random() % 30000) / 100.0),
                        .klasse = classes.at(klasse)});
        const QString first = run_text(random, 5000);
        QString runs = first;
        if (first.startsWith(QLatin1String("OK")))
            runs += QStringLiteral(", ") + run_text(random, 5200);
        fx.zeiten(starter, runs);
    }
    transaction.commit();
    return race;
}

// Processor time of this thread in milliseconds: other work on a shared machine does not count.
double cpu_ms()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Messung
{
    double wall_ms = -1.0;
    double cpu_ms = -1.0;
};

// Prepares, steps every row and reads every column, as the least any reader of the list costs.
Messung bare_statement(const QString &path, const QString &sql, int race)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "Datenbank nicht lesbar: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return {};
    }
    QElapsedTimer timer;
    timer.start();
    const double cpu_start = cpu_ms();
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, nullptr);
    sqlite3_bind_int(statement, sqlite3_bind_parameter_index(statement, ":wettkampf_id"), race);
    qint64 checksum = 0;
    while (sqlite3_step(statement) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_INTEGER:
                checksum += sqlite3_column_int64(statement, c);
                break;
            case SQLITE_FLOAT:
                checksum += qint64(sqlite3_column_double(statement, c));
                break;
            case SQLITE_TEXT:
                checksum += sqlite3_column_bytes(statement, c) + (sqlite3_column_text(statement, c) != nullptr);
                break;
            default:
                break;
            }
    sqlite3_finalize(statement);
    const Messung messung{double(timer.nsecsElapsed()) / 1e6, cpu_ms() - cpu_start};
    sqlite3_close(db);
    return checksum == 0 ? Messung() : messung;
}

// The longest pause of a 10 ms timer of the GUI thread while something runs on it, from the start
// of `begin` until `done` holds and a few more ticks have passed.
class Pausenmesser
{
public:
    Pausenmesser()
    {
        m_clock.start();
        m_tick.setInterval(tick_ms);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_clock.elapsed() - m_last);
            m_last = m_clock.elapsed();
        });
        m_tick.start();
    }

    double messen(const std::function<void()> &begin, const std::function<bool()> &done)
    {
        m_longest = 0;
        m_last = m_clock.elapsed();
        begin();
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, tick_ms);
        const qint64 settled = m_clock.elapsed();
        while (m_clock.elapsed() - settled < 3 * tick_ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, tick_ms);
        return double(m_longest);
    }

private:
    QElapsedTimer m_clock;
    QTimer m_tick;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

struct Pausen
{
    double seite_ms = 0.0;      // the results page refreshing the race
    double ein_schritt_ms = 0.0; // the same race's list put into the preview in one go
};

// Medians of several refreshes on the real main window, which takes over the fixture's database
// as its connection. The reference puts the list parsed beforehand into the preview at once, so
// the whole table is laid out in one pass of the GUI thread.
Pausen window_pauses(VelmorAppContext &context, RaceFixture &fx, const QString &html)
{
    const QFileInfo db(fx.db().path());
    fx.db().close_default_connection();
    KovraConfig config;
    config.read_defaults(VelmorAppContext::get_resource(QStringLiteral("kovra.ini")));
    config.set(QStringLiteral("Kovra"), QStringLiteral("db_name"), db.fileName());
    MainWindow window(config, context, db.absolutePath(), DataFolders::user_data_path(),
                      test_seams(std::make_shared<ScriptedPrompts>()));
    QTextEdit *preview = window.form().textEditErgebnisseVorschau;
    bool fertig = false;
    QObject::connect(&window.ergebnisse(), &ErgebnisseController::vorschau_fertig, [&fertig] { fertig = true; });
    Pausenmesser messer;
    const auto seite = [&](const std::function<void()> &begin) {
        fertig = false;
        return messer.messen(begin, [&fertig] { return fertig; });
    };
    seite([&window] { window.ergebnisse().ergebnisse_show(); });

    QList<double> page;
    QList<double> at_once;
    for (int i = 0; i < page_repetitions; ++i) {
        page.append(seite([&window] { window.ergebnisse().ergebnisse_update(); }));
        auto *document = new QTextDocument(preview);
        document->setHtml(html);
        at_once.append(messer.messen([preview, document] { preview->setDocument(document); }, [] { return true; }));
    }
    return {median(page), median(at_once)};
}

} // namespace

int main(int argc, char *argv[])
{
    BenchContext context(argc, argv);

    RaceFixture fx;
    const int race = build_race(fx);
    const TableWettkaempfe::Entity wettkampf = *KovraDatabase::fetch_entity<TableWettkaempfe>(race);
    const Ergebnisse::Auswahl auswahl{
        .wettkampf_id = race, .lauf = 2, .verband = QStringLiteral("SV1"), .f_wert = wettkampf.f_wert};
    const Ergebnisse::Druckauswahl druck{
        .veranstaltung = fx.veranstaltung(), .wettkampf = wettkampf, .lauf = 2, .verband = QStringLiteral("SV1")};
    const QString sql =
        Ergebnisse::sql_ergebnisliste(2, Ergebnisse::ModusKlasse::NachAltersklasse, false, wettkampf.f_wert);

    QList<double> full;
    QList<double> full_cpu;
    QList<double> bare;
    QList<double> bare_cpu;
    qsizetype html_size = 0;
    QList<OrderedRecord> full_rows;
    qsizetype row_count = 0;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double cpu_start = cpu_ms();
        const QList<OrderedRecord> rows = Ergebnisse::ergebnisliste(auswahl);
        full_rows = rows;
        const QString html = Ergebnisse::ergebnisliste_html(druck, rows);
        full.append(double(timer.nsecsElapsed()) / 1e6);
        full_cpu.append(cpu_ms() - cpu_start);
        html_size = html.size();
        row_count = rows.size();
        const Messung messung = bare_statement(fx.db().path(), sql, race);
        bare.append(messung.wall_ms);
        bare_cpu.append(messung.cpu_ms);
    }
    const double full_ms = median(full_cpu);
    const double bare_ms = median(bare_cpu);
    if (bare_ms <= 0.0) {
        std::fprintf(stderr, "Die reine Abfrage lieferte keine Zeilen.\n");
        return 1;
    }
    const double ratio = full_ms / bare_ms;
    std::printf("Ergebnisliste: %d Starter, 2 Läufe, %d Klassen, %d Verbände (%lld Zeilen, %lld Zeichen HTML)\n",
                starter_count, class_count, association_count, qlonglong(row_count), qlonglong(html_size));
    std::printf("Mediane aus %d Läufen, Prozessorzeit (Wanduhr in Klammern):\n", repetitions);
    std::printf("  Vollständige Berechnung (Abfrage, Zeilen, Zuschlag, HTML): %.1f ms (%.1f ms)\n", full_ms,
                median(full));
    std::printf("  Reine Abfrage über sqlite3 (vorbereiten, alle Zeilen und Spalten lesen): %.1f ms (%.1f ms)\n",
                bare_ms, median(bare));
    std::printf("Verhältnis: %.2f (Ziel: unter %.0f ms und höchstens %.0fx) - %s\n", ratio, target_ms, target_ratio,
                full_ms < target_ms && ratio <= target_ratio ? "Ziel erreicht" : "Ziel verfehlt");

    const Pausen pausen = window_pauses(context.app(), fx, Ergebnisse::ergebnisliste_html(druck, full_rows));
    std::printf("Ergebnisseite: längste Pause eines %d-ms-Zeitgebers der Oberfläche beim Aktualisieren (Median aus %d): "
                "%.0f ms; dieselbe Liste auf einmal in die Vorschau gesetzt: %.0f ms; Verhältnis %.3f "
                "(Ziel: höchstens %.0f ms) - %s\n",
                tick_ms, page_repetitions, pausen.seite_ms, pausen.ein_schritt_ms,
                pausen.seite_ms / pausen.ein_schritt_ms, target_pause_ms,
                pausen.seite_ms <= target_pause_ms ? "Ziel erreicht" : "Ziel verfehlt");
    return 0;
}
