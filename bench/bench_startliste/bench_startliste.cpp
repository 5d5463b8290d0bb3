// The start list of a race of 2,000 starters in 20 active age groups inside a season's database:
// the run-1 draw and the run-2 order against the same work done bare through the sqlite3 library
// (read the starters, order them, write bibs and positions), the two measured in turn; and the
// longest pauses of the window on the participants page, in several runs on fresh copies of the
// database: the race chosen, the tabs clicked, the page left and opened again, and the page
// showing 50,000 competitors just imported.

#include "bench_window.h"
#include "hauptfenster.h"
#include "saisondatenbank.h"
#include "support/teilnehmerfixtures.h"

#include "database/database.h"
#include "mainwindow/wkv/start_list.h"
#include "mainwindow/wkv/wkv_controller.h"
#include "preparation/startliste.h"
#include "preparation/startliste_lauf_2.h"
#include "ui/form/mainwindow_form.h"
#include "ui/form/page_teilnehmer.h"
#include "ui/preview_pieces.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QTabWidget>
#include <QTableView>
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
constexpr double target_ratio_auslosung = 3.0;
// The program reads the run-1 results through the result list's statement, the bare side only
// the valid times it orders by.
constexpr double target_ratio_lauf_2 = 8.0;
// Every window step's longest pause, as the median of its runs.
constexpr double target_median_pause_ms = 30.0;
constexpr int fenster_laeufe = 5;
constexpr int import_zeilen = 50000;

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
                starter_ids(startliste_lauf_2(rennen, false, ResultModes::Reihenfolge::Fis30)), rennen, 2);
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
    const auto line = [&](const char *name, const Vergleich &v, double target_ratio) {
        const double ms = median(v.programm);
        const double ratio = ms / median(v.roh);
        std::printf("  %s: %.1f ms, direkt %.1f ms, %.2f x (Ziel: unter %.0f ms und höchstens %.0f x) - %s\n", name, ms,
                    median(v.roh), ratio, target_ms, target_ratio,
                    ziele.pruefen(ms < target_ms && ratio <= target_ratio));
    };
    line("Auslosung Modus 1", modus_1, target_ratio_auslosung);
    line("Auslosung Modus 4", modus_4, target_ratio_auslosung);
    line("2. Lauf Fis30 berechnen und speichern", lauf_2, target_ratio_lauf_2);
}

// The tables of the participants page, in the order of its tabs.
QList<QTableView *> tabellen(const Ui_MainWindow &f)
{
    return {f.tableViewWkvTeilnehmer, f.tableViewWkvAkAlleTeilnehmer, f.tableViewWkvAkStarter,
            f.tableViewWkvStartliste};
}

int zeilen(const QTableView *view)
{
    return view->model() ? view->model()->rowCount() : -1;
}

// The page shows `teilnehmer` competitors of the event (on tabs 0 and 2) and the race's starters.
bool zeigt(const Ui_MainWindow &f, int teilnehmer)
{
    return zeilen(f.tableViewWkvTeilnehmer) == teilnehmer && zeilen(f.tableViewWkvAkAlleTeilnehmer) == teilnehmer
           && zeilen(f.tableViewWkvAkStarter) == starter && zeilen(f.tableViewWkvStartliste) == starter;
}

// One run of the participants page of a real window on a copy of the season's database: the
// race chosen, the tabs clicked, the page left and opened again, and 50,000 competitors imported.
void ein_lauf(VelmorAppContext &context, const QString &saison, const QString &import, Pausen &pausen, Ziele &ziele)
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
    // Until the start list's table and its preview are whole (the bib distribution lists are
    // built when they are printed).
    const StartList &liste = w->wkv().start_list();
    const auto fertig = [&liste] { return liste.is_done(); };
    const int teilnehmer = zahl(QStringLiteral("SELECT count(*) FROM wettkaempfer WHERE veranstaltungs_id = "
                                               "(SELECT veranstaltungs_id FROM wettkaempfe WHERE id = :w)"));
    const auto alles_da = [&f, &fertig, &teilnehmer] { return fertig() && zeigt(f, teilnehmer); };
    // Shown exactly as the new preview shows it.
    const QString neuer_verein = QStringLiteral("Skiclub Neu");
    pausen.add(QStringLiteral("Seite öffnen"), schritt([&f] { f.actionTeilnehmer->trigger(); }, fertig));
    pausen.add(QStringLiteral("Veranstaltung wählen"), schritt([&f] {
                   f.comboBoxWkvAktuelleVeranstaltung->setCurrentIndex(
                       f.comboBoxWkvAktuelleVeranstaltung->findData(Saisondatenbank::grosse_veranstaltung));
               }, fertig));
    pausen.add(QStringLiteral("Rennen wählen"), schritt([&f] {
                   f.comboBoxWkvAkWettkampf->setCurrentIndex(f.comboBoxWkvAkWettkampf->findData(rennen));
               }, alles_da));
    pausen.add(QStringLiteral("Klick auf den Tab Startliste"), schritt(tab(3), alles_da));
    pausen.add(QStringLiteral("Klick auf den Tab Teilnehmer"), schritt(tab(0), alles_da));
    pausen.add(QStringLiteral("noch einmal Klick auf den Tab Startliste"), schritt(tab(3), alles_da));
    tab(0)();
    KovraDatabase::exec(QStringLiteral("UPDATE wettkaempfer SET verein = :verein WHERE id = 7"),
                        {{QStringLiteral(":verein"), neuer_verein}});
    pausen.add(QStringLiteral("Klick auf den Tab Startliste nach einer Änderung"), schritt(tab(3), alles_da));
    pausen.add(QStringLiteral("Klick auf den Tab Starter und Altersklassen zuordnen"),
               schritt(tab(2), alles_da));
    // Once the page has settled.
    pausen.vergleich(leerlauf());

    // The work: every starter in the preview, with the change.
    const QString vorschau = PreviewPieces::text(*f.textEditWkvStartlisteVorschau->document());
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

    // Leaving for the events page lets every table and the preview go; opening the page again
    // shows them anew.
    const auto verlassen = [&f, &ziele](const QString &name, Pausen &p) {
        p.add(name, schritt([&f] { f.actionVeranstaltungen->trigger(); }, [] { return true; }));
        const QList<QTableView *> views = tabellen(f);
        ziele.arbeit(std::none_of(views.cbegin(), views.cend(), [](const QTableView *v) { return v->model(); })
                         && f.textEditWkvStartlisteVorschau->document()->isEmpty(),
                     name + QStringLiteral(": Tabellen oder Vorschau sind geblieben"));
    };
    verlassen(QStringLiteral("Seite verlassen"), pausen);
    pausen.add(QStringLiteral("Seite wieder öffnen"), schritt([&f] { f.actionTeilnehmer->trigger(); }, alles_da));
    ziele.arbeit(zeigt(f, teilnehmer), QStringLiteral("die wieder geöffnete Seite zeigt nicht alle Zeilen"));

    // 50,000 competitors into the event through the page's import; measured from the box that
    // says so until the page shows them.
    PauseMeter meter;
    meter.stop();
    w.prompts->on_box = [&meter](const ShownBox &box) {
        if (box.text.startsWith(QStringLiteral("Es wurden")))
            meter.start();
    };
    w.prompts->answer_file_name(import);
    f.pushButtonImportTeilnehmerCSV->click();
    const int danach = teilnehmer + import_zeilen;
    const auto importiert = [&f, &fertig, danach] { return fertig() && zeigt(f, danach); };
    pausen.add(QStringLiteral("Import von %1 Teilnehmern: vom Ergebnis bis die Seite sie zeigt").arg(import_zeilen),
               messen_bis(meter, importiert, 180000, 5, 150));
    w.prompts->on_box = {};
    ziele.arbeit(w.prompts->boxes.size() == 1
                     && w.prompts->boxes.first().text
                            == QStringLiteral("Es wurden %1 Teilnehmer importiert").arg(import_zeilen),
                 QStringLiteral("der Import meldet: %1").arg(w.prompts->boxes.isEmpty() ? QString() : w.prompts->boxes.last().text));
    ziele.arbeit(zeigt(f, danach), QStringLiteral("die Seite zeigt nach dem Import %1 statt %2 Teilnehmer")
                                       .arg(zeilen(f.tableViewWkvTeilnehmer))
                                       .arg(danach));
    verlassen(QStringLiteral("Seite verlassen nach dem Import"), pausen);
    pausen.add(QStringLiteral("Seite wieder öffnen nach dem Import"),
               schritt([&f] { f.actionTeilnehmer->trigger(); }, importiert));
    ziele.arbeit(zeigt(f, danach), QStringLiteral("die nach dem Import wieder geöffnete Seite zeigt nicht alle Zeilen"));
}

// The participants page over several runs, each on a fresh copy of the season's database.
void teil_fenster(VelmorAppContext &context, const QString &saison, const QString &ordner, Ziele &ziele)
{
    Pausen pausen;
    auf_frischen_kopien(saison, ordner, fenster_laeufe, import_zeilen, ziele,
                        [&](const QString &kopie, const QString &import) { ein_lauf(context, kopie, import, pausen, ziele); });
    std::printf("Teilnehmerseite, längste Pause der Oberfläche ohne Warten auf einen Prozessor, %d Läufe:\n",
                fenster_laeufe);
    pausen.drucken(ziele, target_median_pause_ms);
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
    teil_fenster(context.app(), saison, ordner.path(), ziele);
    return ziele.exit_code();
}
