// The start list of a race of 2,000 starters in 20 active age groups inside a season's database:
// the run-1 draw and the run-2 order against the same work done bare through the sqlite3 library
// (read the starters, order them, write bibs and positions), the two measured in turn; and the
// longest pauses of the window while the race is chosen on the participants page and the
// start-list tab is clicked.

#include "bench_window.h"
#include "hauptfenster.h"
#include "saisondatenbank.h"

#include "database/database.h"
#include "mainwindow/wkv/startliste.h"
#include "mainwindow/wkv/wkv_controller.h"
#include "preparation/startliste.h"
#include "preparation/startliste_lauf_2.h"
#include "ui/form/mainwindow_form.h"
#include "ui/form/page_teilnehmer.h"
#include "ui/vorschauaufbau.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>

namespace {

constexpr int rennen = Saisondatenbank::grosses_rennen;
constexpr int starter = Saisondatenbank::grosses_rennen_starter;
constexpr int runs = 7;
constexpr double target_ms = 100.0;
constexpr double target_pause_ms = 50.0;

double ms_of(const std::function<void()> &operation)
{
    QElapsedTimer timer;
    timer.start();
    operation();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The draw and the run-2 order done bare on a connection of their own: one reading statement,
// the order made in memory, one prepared statement per written value, in one transaction.
class Bare
{
public:
    explicit Bare(const QString &path)
    {
        sqlite3_open(path.toUtf8().constData(), &m_db);
        sqlite3_busy_timeout(m_db, 1000);
    }
    ~Bare() { sqlite3_close(m_db); }
    Bare(const Bare &) = delete;
    Bare &operator=(const Bare &) = delete;

    // Groups in their start order, drawn within each group.
    void auslosung(std::mt19937 &random)
    {
        QList<std::pair<int, int>> rows; // group order, starter
        read("SELECT wak.startreihenfolge_a, s.id FROM starter s LEFT JOIN wettkampf_altersklassen wak"
             " ON wak.id = s.wettkampf_altersklassen_id WHERE s.wettkampf_id = ?1",
             [&rows](sqlite3_stmt *row) { rows.append({sqlite3_column_int(row, 0), sqlite3_column_int(row, 1)}); });
        std::shuffle(rows.begin(), rows.end(), random);
        std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        write(rows, "UPDATE starter SET startnummer = ?2 WHERE id = ?1", 1);
    }

    // The valid run-1 times by sex, the fastest 30 reversed.
    void lauf_2()
    {
        QList<std::tuple<QString, int, int>> rows; // sex, time, starter
        read("SELECT w.geschlecht, z.zeit, s.id FROM starter s JOIN wettkaempfer w ON w.id = s.wettkaempfer_id"
             " JOIN zeiten z ON z.starter_id = s.id AND z.lauf_nr = 1 AND z.gueltig = 'OK' WHERE s.wettkampf_id = ?1",
             [&rows](sqlite3_stmt *row) {
                 rows.append({QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(row, 0))),
                              sqlite3_column_int(row, 1), sqlite3_column_int(row, 2)});
             });
        std::sort(rows.begin(), rows.end());
        QList<std::pair<int, int>> order;
        for (qsizetype i = 0; i < rows.size(); ++i)
            order.append({0, std::get<2>(rows.at(i))});
        std::reverse(order.begin(), order.begin() + std::min<qsizetype>(30, order.size()));
        write(order, nullptr, 2);
    }

private:
    void read(const char *sql, const std::function<void(sqlite3_stmt *)> &row)
    {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr);
        sqlite3_bind_int(statement, 1, rennen);
        while (sqlite3_step(statement) == SQLITE_ROW)
            row(statement);
        sqlite3_finalize(statement);
    }

    // Bibs (when `bib_sql` is given) and positions of `lauf` in the order of `rows`.
    void write(const QList<std::pair<int, int>> &rows, const char *bib_sql, int lauf)
    {
        sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *bib = nullptr;
        sqlite3_stmt *position = nullptr;
        if (bib_sql)
            sqlite3_prepare_v2(m_db, bib_sql, -1, &bib, nullptr);
        sqlite3_prepare_v2(m_db,
                           "INSERT INTO startreihenfolge (starter_id, lauf, startposition) VALUES (?1, ?3, ?2)"
                           " ON CONFLICT (starter_id, lauf) DO UPDATE SET startposition = excluded.startposition",
                           -1, &position, nullptr);
        for (qsizetype i = 0; i < rows.size(); ++i)
            for (sqlite3_stmt *statement : {bib, position}) {
                if (!statement)
                    continue;
                sqlite3_bind_int(statement, 1, rows.at(i).second);
                sqlite3_bind_int(statement, 2, int(i) + 1);
                sqlite3_bind_int(statement, 3, lauf);
                sqlite3_step(statement);
                sqlite3_reset(statement);
            }
        sqlite3_finalize(bib);
        sqlite3_finalize(position);
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    }

    sqlite3 *m_db = nullptr;
};

int zahl(const QString &sql)
{
    return KovraDatabase::select_one_field(sql, {{QStringLiteral(":w"), rennen}}).toInt();
}

// Every starter of the race has a bib of its own from 1 to 2,000 and a run-1 position.
bool gezogen()
{
    return zahl(QStringLiteral("SELECT count(DISTINCT startnummer) FROM starter WHERE wettkampf_id = :w "
                               "AND startnummer BETWEEN 1 AND 2000")) == starter
           && zahl(QStringLiteral("SELECT count(*) FROM startreihenfolge sr JOIN starter s ON s.id = sr.starter_id "
                                  "WHERE s.wettkampf_id = :w AND sr.lauf = 1 AND sr.startposition < 9999")) == starter;
}

// Every starter with a valid run-1 time has a run-2 position.
bool lauf_2_geordnet()
{
    const int gueltig = zahl(QStringLiteral("SELECT count(*) FROM zeiten WHERE wettkampf_id = :w AND lauf_nr = 1 "
                                            "AND gueltig = 'OK'"));
    return gueltig > 0
           && zahl(QStringLiteral("SELECT count(*) FROM startreihenfolge sr JOIN starter s ON s.id = sr.starter_id "
                                  "WHERE s.wettkampf_id = :w AND sr.lauf = 2 AND sr.startposition < 9999")) == gueltig;
}

struct Vergleich
{
    QList<double> programm;
    QList<double> roh;
};

void teil_auslosung(const QString &saison, Ziele &ziele)
{
    KovraDatabase::open_default_connection(saison);
    Bare bare(saison);
    std::mt19937 random(1);
    Vergleich modus_1, modus_4, lauf_2;
    bool richtig = true;
    for (int i = 0; i < runs; ++i) {
        modus_1.programm.append(ms_of([&] { Startliste::auslosung(rennen, 1, QString(), random); }));
        richtig = richtig && gezogen();
        modus_1.roh.append(ms_of([&] { bare.auslosung(random); }));
        modus_4.programm.append(ms_of([&] { Startliste::auslosung(rennen, 4, QString(), random); }));
        richtig = richtig && gezogen();
        modus_4.roh.append(ms_of([&] { bare.auslosung(random); }));
        lauf_2.programm.append(ms_of([] {
            KovraDatabase::save_starting_order(
                starter_ids(startliste_lauf_2(rennen, false, ErgebnisseModi::Reihenfolge::Fis30)), rennen, 2);
        }));
        richtig = richtig && lauf_2_geordnet();
        lauf_2.roh.append(ms_of([&] { bare.lauf_2(); }));
    }
    // The window part shows the program's own draw.
    Startliste::auslosung(rennen, 1, QString(), random);
    QSqlDatabase::database().close();
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    ziele.arbeit(richtig, QStringLiteral("Auslosung oder 2. Lauf unvollständig"));

    std::printf("Startliste, %d Starter in 20 Altersklassen in der Saisondatenbank, Median aus %d Läufen, im Wechsel mit "
                "derselben Arbeit direkt über sqlite3 (lesen, ordnen, schreiben):\n",
                starter, runs);
    const auto line = [&](const char *name, const Vergleich &v) {
        const double ms = median(v.programm);
        std::printf("  %s: %.1f ms, direkt %.1f ms, %.2f x (Ziel: unter %.0f ms) - %s\n", name, ms, median(v.roh),
                    ms / median(v.roh), target_ms, ziele.pruefen(ms < target_ms));
    };
    line("Auslosung Modus 1", modus_1);
    line("Auslosung Modus 4", modus_4);
    line("2. Lauf Fis30 berechnen und speichern", lauf_2);
}

void pause_drucken(const char *was, const Pause &pause, Ziele &ziele)
{
    std::printf("  %s: %lld ms (Wanduhr %lld ms, davon %lld ms Warten auf einen freien Prozessor) (Ziel: höchstens "
                "%.0f ms) - %s\n",
                was, qlonglong(pause.eigene_ms), qlonglong(pause.laengste.wall_ms), qlonglong(pause.laengste.runqueue_ms),
                target_pause_ms, ziele.pruefen(pause.fertig && double(pause.eigene_ms) <= target_pause_ms));
}

// The participants page of the real window on the season's database.
void teil_fenster(VelmorAppContext &context, const QString &saison, Ziele &ziele)
{
    Hauptfenster w(context, saison);
    Ui_MainWindow &f = w->form();
    QTabWidget *tabs = f.tabWidgetWkvTeilnehmer;
    const auto tab = [tabs](int index) {
        return [tabs, index] {
            tabs->setCurrentIndex(index);
            emit tabs->tabBarClicked(index);
        };
    };
    // Until the start list's preview and the bib distribution lists are whole.
    const StartListState &stand = w->wkv().start_list().state();
    const auto fertig = [&stand] { return stand.startliste->ist_fertig() && stand.verteilliste->ist_fertig(); };
    // Shown exactly as the new preview shows it.
    const QString neuer_verein = QStringLiteral("Skiclub Neu");
    std::printf("Teilnehmerseite, längste Pause der Oberfläche (ohne Warten auf einen Prozessor):\n");
    pause_drucken("Seite öffnen", laengste_pause([&f] { f.actionTeilnehmer->trigger(); }, fertig), ziele);
    pause_drucken("Veranstaltung wählen", laengste_pause([&f] {
                      f.comboBoxWkvAktuelleVeranstaltung->setCurrentIndex(
                          f.comboBoxWkvAktuelleVeranstaltung->findData(Saisondatenbank::grosse_veranstaltung));
                  }, fertig), ziele);
    pause_drucken("Rennen wählen", laengste_pause([&f] {
                      f.comboBoxWkvAkWettkampf->setCurrentIndex(f.comboBoxWkvAkWettkampf->findData(rennen));
                  }, fertig), ziele);
    pause_drucken("Klick auf den Tab Startliste", laengste_pause(tab(3), fertig), ziele);
    pause_drucken("Klick auf den Tab Teilnehmer", laengste_pause(tab(0), fertig), ziele);
    pause_drucken("noch einmal Klick auf den Tab Startliste", laengste_pause(tab(3), fertig), ziele);
    tab(0)();
    KovraDatabase::exec(QStringLiteral("UPDATE wettkaempfer SET verein = :verein WHERE id = 7"),
                        {{QStringLiteral(":verein"), neuer_verein}});
    pause_drucken("Klick auf den Tab Startliste nach einer Änderung", laengste_pause(tab(3), fertig), ziele);

    // The work: every starter in the preview.
    const QString vorschau = f.textEditWkvStartlisteVorschau->toPlainText();
    const QVariantList namen =
        KovraDatabase::select(QStringLiteral("SELECT w.complete_name FROM starter s JOIN wettkaempfer w"
                                             " ON w.id = s.wettkaempfer_id WHERE s.wettkampf_id = :w"),
                              {{QStringLiteral(":w"), rennen}})
            .value_or(QVariantList());
    int fehlend = 0;
    for (const QVariant &name : namen)
        fehlend += vorschau.contains(name.toString()) ? 0 : 1;
    ziele.arbeit(namen.size() == starter && fehlend == 0,
                 QStringLiteral("%1 von %2 Startern fehlen in der Vorschau").arg(fehlend).arg(namen.size()));
    ziele.arbeit(vorschau.contains(neuer_verein), QStringLiteral("die Vorschau zeigt die Änderung nicht"));
}

} // namespace

int main(int argc, char *argv[])
{
    BenchContext context(argc, argv);
    Ziele ziele;
    QTemporaryDir ordner(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_startliste-XXXXXX"));
    const QString saison = ordner.filePath(QStringLiteral("saison.sqlite"));
    const Saisondatenbank::Inhalt inhalt = Saisondatenbank::anlegen(saison, Saisondatenbank::Umfang::Saison);
    ziele.arbeit(inhalt.starter == 24000, QStringLiteral("die Saisondatenbank hat nicht den verlangten Umfang"));
    teil_auslosung(saison, ziele);
    std::fflush(stdout);
    teil_fenster(context.app(), saison, ziele);
    return ziele.exit_code();
}
