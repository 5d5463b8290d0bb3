// The result list of a large federation race (2,000 starters, two runs) and the results page
// showing it. In one run: the full computation against the same statement run bare through
// SQLite's C library; the race inside a season's database of 24,000 starters against the race
// in a database of its own; the longest pauses of the window, in several runs on fresh copies of
// the database, while the page opens, the race is chosen, the page is left and opened again and
// refreshes after a change (against laying the same list out in one go) and after 50,000
// competitors were imported, and while the database page of debug mode shows the season's largest
// tables and views; and the PDF of the list written from the page, its longest pause of the window
// and its time against a bare QTextDocument::print of the same HTML; and the preview and the PDF
// of the race alone with 2,000 and with 30,000 starters (as a federation's race file brings),
// their time and peak memory each in a process of its own, 30,000 against 2,000. "seite" runs the
// results page alone, "datenbank" the database page alone, "liste" the long list.

#include "bench_window.h"
#include "hauptfenster.h"
#include "bench_import.h"
#include "saisondatenbank.h"
#include "support/teilnehmerfixtures.h"

#include "database/collation.h"
#include "database/database.h"
#include "mainwindow/admin/admin_controller.h"
#include "mainwindow/admin/tables_page.h"
#include "mainwindow/ergebnisse/ergebnisse_controller.h"
#include "mainwindow/ergebnisse/results_page.h"
#include "mainwindow/ergebnisse/results_preview.h"
#include "mainwindow/table_reads.h"
#include "preparation/csv_helper.h"
#include "results/ergebnisse.h"
#include "ui/form/mainwindow_form.h"
#include "ui/preview_pieces.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStatusBar>
#include <QSqlDatabase>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>

#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <optional>

#include <time.h>

namespace {

constexpr int repetitions = 15;
constexpr double target_ms = 100.0;
constexpr double target_ratio = 3.0;
constexpr double target_season_ratio = 1.5;
constexpr int seiten_laeufe = 5;
// Every window step's longest pause, as the median of its runs.
constexpr double target_median_pause_ms = 30.0;
constexpr int import_zeilen = 50000;
constexpr double target_pause_ms = 50.0;
constexpr int pdf_repetitions = 3;
constexpr double target_pdf_ratio = 1.5;
// A long list costs at most in proportion to its rows, with room to spare, and stays under 500 MB.
constexpr int lange_liste = 30000;
constexpr double target_liste_ratio = 20.0;
constexpr double target_liste_mb = 500.0;
const QString tabelle_sql =
    QStringLiteral("SELECT * FROM v_ergebnisliste WHERE wettkampf_id = :wettkampf_id ORDER BY startnummer");

struct Messung
{
    double wall_ms = -1.0;
    double cpu_ms = -1.0;
};

Messung messen(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    const double cpu_start = cpu_ms();
    work();
    return {double(timer.nsecsElapsed()) / 1e6, cpu_ms() - cpu_start};
}

// Prepares, steps every row and reads every column, as the least any reader of the list costs.
Messung bare_statement(const QString &path, const QString &sql, int race)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "Datenbank nicht lesbar: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return {};
    }
    // The program's query sorts names in German order, as every connection of the program can.
    KovraCollation::register_on(db);
    qint64 checksum = 0;
    const Messung messung = messen([&] {
        sqlite3_stmt *statement = nullptr;
        const QByteArray text = sql.toUtf8();
        sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, nullptr);
        sqlite3_bind_int(statement, sqlite3_bind_parameter_index(statement, ":wettkampf_id"), race);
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
    });
    sqlite3_close(db);
    return checksum == 0 ? Messung() : messung;
}

struct Liste
{
    Ergebnisse::Auswahl auswahl;
    Ergebnisse::Druckauswahl druck;
};

Liste liste_des_rennens(const QString &verband = QStringLiteral("SV1"))
{
    const TableWettkaempfe::Entity wettkampf =
        *KovraDatabase::fetch_entity<TableWettkaempfe>(Saisondatenbank::grosses_rennen);
    const QVariantMap veranstaltung{{QStringLiteral("bezeichnung"), QStringLiteral("Bezirkscup Finale")},
                                    {QStringLiteral("ort"), QStringLiteral("Ort BCF")},
                                    {QStringLiteral("datum_von"), QStringLiteral("15.03.2025")}};
    return {{.wettkampf_id = Saisondatenbank::grosses_rennen,
             .lauf = 2,
             .verband = verband,
             .f_wert = wettkampf.f_wert},
            {.veranstaltung = veranstaltung, .wettkampf = wettkampf, .lauf = 2, .verband = verband}};
}

// The full computation of the list as the preview does it: statement, rows, race penalty and HTML.
struct Berechnung
{
    QList<OrderedRecord> zeilen;
    QString html;
};

Berechnung berechnen(const Liste &liste)
{
    Ergebnisse::Druckliste druckliste = Ergebnisse::druckliste(liste.auswahl, liste.druck);
    Berechnung berechnung;
    berechnung.html = Ergebnisse::ergebnisliste_html(liste.druck, druckliste.daten, druckliste.starter);
    berechnung.zeilen = std::move(druckliste.starter);
    return berechnung;
}

QString html_des_rennens(const QString &rennen, const QString &verband)
{
    const KovraReadConnection verbindung(rennen);
    return berechnen(liste_des_rennens(verband)).html;
}

void teil_berechnung(const QString &rennen, Ziele &ziele)
{
    KovraDatabase::open_default_connection(rennen);
    const Liste liste = liste_des_rennens();
    const QString sql = Ergebnisse::sql_ergebnisliste(2, Ergebnisse::ModusKlasse::NachAltersklasse, false,
                                                      liste.auswahl.f_wert);
    QList<double> full, full_cpu, bare, bare_cpu;
    Berechnung berechnung;
    for (int i = 0; i < repetitions; ++i) {
        const Messung messung = messen([&] { berechnung = berechnen(liste); });
        full.append(messung.wall_ms);
        full_cpu.append(messung.cpu_ms);
        const Messung roh = bare_statement(rennen, sql, Saisondatenbank::grosses_rennen);
        bare.append(roh.wall_ms);
        bare_cpu.append(roh.cpu_ms);
    }
    QSqlDatabase::database().close();
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    const double full_ms = median(full_cpu);
    const double bare_ms = median(bare_cpu);
    ziele.arbeit(bare_ms > 0.0, QStringLiteral("die reine Abfrage lieferte keine Zeilen"));
    ziele.arbeit(berechnung.zeilen.size() == Saisondatenbank::grosses_rennen_starter,
                 QStringLiteral("%1 Zeilen statt %2").arg(berechnung.zeilen.size()).arg(Saisondatenbank::grosses_rennen_starter));
    const double ratio = full_ms / bare_ms;
    std::printf("Ergebnisliste: %d Starter, 2 Läufe, %d Klassen (%lld Zeilen, %lld Zeichen HTML)\n",
                Saisondatenbank::grosses_rennen_starter, Saisondatenbank::grosses_rennen_klassen,
                qlonglong(berechnung.zeilen.size()), qlonglong(berechnung.html.size()));
    std::printf("Mediane aus %d Läufen, Prozessorzeit (Wanduhr in Klammern):\n", repetitions);
    std::printf("  Vollständige Berechnung (Abfrage, Zeilen, Zuschlag, HTML): %.1f ms (%.1f ms)\n", full_ms,
                median(full));
    std::printf("  Reine Abfrage über sqlite3 (vorbereiten, alle Zeilen und Spalten lesen): %.1f ms (%.1f ms)\n",
                bare_ms, median(bare));
    std::printf("  Verhältnis: %.2f (Ziel: unter %.0f ms und höchstens %.0fx) - %s\n", ratio, target_ms,
                target_ratio, ziele.pruefen(full_ms < target_ms && ratio <= target_ratio));
}

// The same race read from both databases in turn, each on a read connection of its own.
void teil_saison(const QString &rennen, const QString &saison, Ziele &ziele)
{
    QList<double> liste_rennen, liste_saison, tabelle_rennen, tabelle_saison;
    QString html_rennen, html_saison;
    qsizetype tabellenzeilen_rennen = 0, tabellenzeilen_saison = 0;
    const QVariantMap race{{QStringLiteral(":wettkampf_id"), Saisondatenbank::grosses_rennen}};
    const auto eine_datenbank = [&](const QString &path, QList<double> &liste, QList<double> &tabelle,
                                    QString &html, qsizetype &tabellenzeilen) {
        const KovraReadConnection verbindung(path);
        const Liste auswahl = liste_des_rennens();
        liste.append(messen([&] { html = berechnen(auswahl).html; }).cpu_ms);
        tabelle.append(messen([&] { tabellenzeilen = KovraDatabase::select(tabelle_sql, race)->size(); }).cpu_ms);
    };
    for (int i = 0; i < repetitions; ++i) {
        eine_datenbank(rennen, liste_rennen, tabelle_rennen, html_rennen, tabellenzeilen_rennen);
        eine_datenbank(saison, liste_saison, tabelle_saison, html_saison, tabellenzeilen_saison);
    }
    ziele.arbeit(html_rennen == html_saison && !html_rennen.isEmpty(),
                 QStringLiteral("die Ergebnisliste des Rennens weicht in der Saison ab"));
    ziele.arbeit(tabellenzeilen_rennen == tabellenzeilen_saison && tabellenzeilen_rennen >= Saisondatenbank::grosses_rennen_starter,
                 QStringLiteral("Ergebnistabelle: %1 Zeilen allein, %2 in der Saison")
                     .arg(tabellenzeilen_rennen)
                     .arg(tabellenzeilen_saison));
    const double liste_verhaeltnis = median(liste_saison) / median(liste_rennen);
    const double tabelle_verhaeltnis = median(tabelle_saison) / median(tabelle_rennen);
    std::printf("Dasselbe Rennen in der Saisondatenbank gegen das Rennen allein (Mediane aus %d, Prozessorzeit):\n",
                repetitions);
    std::printf("  Ergebnisliste: %.1f ms gegen %.1f ms, Verhältnis %.2f (Ziel: höchstens %.1fx) - %s\n",
                median(liste_saison), median(liste_rennen), liste_verhaeltnis, target_season_ratio,
                ziele.pruefen(liste_verhaeltnis <= target_season_ratio));
    std::printf("  Ergebnistabelle der Seite (%lld Zeilen): %.1f ms gegen %.1f ms, Verhältnis %.2f (Ziel: höchstens "
                "%.1fx) - %s\n",
                qlonglong(tabellenzeilen_saison), median(tabelle_saison), median(tabelle_rennen), tabelle_verhaeltnis,
                target_season_ratio, ziele.pruefen(tabelle_verhaeltnis <= target_season_ratio));
}

void vorname_aendern(const QString &vorname)
{
    // A refresh with nothing changed reads nothing: each follows a corrected name.
    KovraDatabase::exec(QStringLiteral("UPDATE wettkaempfer SET vorname = :v WHERE id = (SELECT wettkaempfer_id"
                                       " FROM starter WHERE wettkampf_id = :r ORDER BY id LIMIT 1)"),
                        {{QStringLiteral(":v"), vorname}, {QStringLiteral(":r"), Saisondatenbank::grosses_rennen}});
}

void pause_drucken(const char *was, const Pause &pause, Ziele &ziele)
{
    std::printf("  %s: %lld ms (Wanduhr %lld ms, davon %lld ms Warten auf einen freien Prozessor) (Ziel: höchstens "
                "%.0f ms) - %s\n",
                was, qlonglong(pause.eigene_ms), qlonglong(pause.laengste.wall_ms), qlonglong(pause.laengste.runqueue_ms),
                target_pause_ms, ziele.pruefen(pause.fertig && double(pause.eigene_ms) <= target_pause_ms));
}

// Whether `text` holds `name` ("Nachname, Vorname"), whose cell may wrap, even across a page: the
// first name follows the last name within a row.
bool enthaelt_namen(const QString &text, const QString &name)
{
    const qsizetype komma = name.indexOf(QLatin1Char(','));
    if (komma < 0)
        return text.contains(name);
    const QString nachname = name.left(komma);
    const QString vorname = name.mid(komma + 1);
    constexpr qsizetype zeile = 300;
    for (qsizetype at = text.indexOf(nachname); at >= 0; at = text.indexOf(nachname, at + 1))
        if (QStringView(text).mid(at + nachname.size(), zeile).contains(vorname))
            return true;
    return false;
}

// The names of the large race's runners missing in a text, whose lines may break within a name
// (a list printed bare sizes its columns anew and wraps names within a cell).
int fehlende_namen(QString text)
{
    static const QRegularExpression leerraum(QStringLiteral("\\s"));
    text.remove(leerraum);
    const QVariantList namen =
        KovraDatabase::select(
            QStringLiteral("SELECT w.complete_name FROM starter s JOIN wettkaempfer w ON w.id = s.wettkaempfer_id"
                           " WHERE s.wettkampf_id = :id"),
            {{QStringLiteral(":id"), Saisondatenbank::grosses_rennen}})
            .value_or(QVariantList());
    int fehlend = Saisondatenbank::grosses_rennen_starter - int(namen.size());
    for (const QVariant &name : namen)
        fehlend += enthaelt_namen(text, name.toString().remove(leerraum)) ? 0 : 1;
    return fehlend;
}

QString pdf_text(const QString &pdf)
{
    QProcess pdftotext;
    // In the order the text is drawn: the lines of a cell follow one another.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    pdftotext.waitForFinished(60000);
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// 50,000 competitors stored into the large race's event as the participant import stores them, on
// a worker through its own connection.
bool importieren(const QString &saison, const QString &datei)
{
    QString fehler;
    const std::optional<QVariant> gelesen = run_on_worker(
        QStringLiteral("read_participants_file"),
        [datei] { return QVariant::fromValue(CsvHelper::read_participants_file(datei)); }, fehler);
    if (!gelesen)
        return false;
    const auto teilnehmer = std::make_shared<const ParticipantsFile>(gelesen->value<ParticipantsFile>());
    // Without a race, the import asks whether to import the competitors all the same.
    const std::optional<ParticipantsPlan> plan = CsvHelper::participant_questions(
        *teilnehmer, false, [](const ImportQuestion &) { return ImportAnswer::Ja; });
    if (!plan)
        return false;
    const std::optional<QVariant> gespeichert = run_on_worker(
        QStringLiteral("store_participants"),
        [teilnehmer, plan = *plan, saison] {
            const KovraWriteConnection verbindung(saison);
            return QVariant::fromValue(
                CsvHelper::store_participants(*teilnehmer, plan, Saisondatenbank::grosse_veranstaltung, 0));
        },
        fehler);
    return gespeichert && gespeichert->value<ParticipantsStored>().anzahl == import_zeilen;
}

// The database page of debug mode on a copy of the season's database: opened, its tabs of the
// largest tables and views chosen, each until its rows are shown, and the times sorted by a click
// on a column's head.
void datenbankseite(VelmorAppContext &context, const QString &kopie, Pausen &pausen)
{
    Hauptfenster w(context, kopie,
                   [](KovraConfig &config) { config.set(QStringLiteral("Kovra"), QStringLiteral("debug"), QStringLiteral("1")); });
    Ui_MainWindow &f = w->form();
    const TableReads &reads = w->admin().tables().table_reads();
    const auto gezeigt = [&reads](QTableView *view) {
        return [&reads, view] { return view->model() && !reads.reading(view) && view->model()->rowCount() > 0; };
    };
    pausen.add(QStringLiteral("Datenbankseite öffnen"),
               schritt([&f] { f.actionDatenbank_anzeigen->trigger(); }, gezeigt(f.tableViewDbVeranstaltungen)));
    const QList<std::pair<const char *, QTableView *>> tabs{{"zeiten", f.tableViewDbZeiten},
                                                            {"v_ergebnisliste", f.tableViewDbVErgebnisliste},
                                                            {"v_startliste", f.tableViewDbVStartliste},
                                                            {"wettkaempfer", f.tableViewDbWettkaempfer}};
    for (const auto &[name, view] : tabs)
        pausen.add(QStringLiteral("Datenbankseite: Tab %1").arg(QLatin1String(name)),
                   schritt([&f, view = view] { f.tabWidgetDatenbank->setCurrentWidget(view->parentWidget()); },
                           gezeigt(view)));
    f.tabWidgetDatenbank->setCurrentWidget(f.tableViewDbZeiten->parentWidget());
    pausen.vergleich(leerlauf());
    pausen.add(QStringLiteral("Datenbankseite: zeiten nach einer Spalte sortiert"),
               schritt([&f] { f.tableViewDbZeiten->horizontalHeader()->setSortIndicator(3, Qt::DescendingOrder); },
                       gezeigt(f.tableViewDbZeiten)));
}

struct Seitenlaeufe
{
    Pausen pausen;
    QList<double> aktualisieren;
    QList<double> auf_einmal;
};

// One run of the results page of a real window on a copy of the season's database: opened, the
// event and the race chosen, left and opened again, refreshed after a change and after an import.
void ein_lauf(VelmorAppContext &context, const QString &saison, const QString &html, const QString &import,
              Seitenlaeufe &laeufe, Ziele &ziele)
{
    Hauptfenster w(context, saison);
    Ui_MainWindow &f = w->form();
    bool fertig = false;
    QObject::connect(&w->ergebnisse(), &ErgebnisseController::preview_done, [&fertig] { fertig = true; });
    const auto bis_zur_vorschau = [&fertig](const std::function<void()> &begin) {
        fertig = false;
        return schritt(begin, [&fertig] { return fertig; });
    };
    const auto sofort = [] { return true; };
    Pausen &pausen = laeufe.pausen;
    pausen.add(QStringLiteral("Seite öffnen"), schritt([&f] { f.actionErgebnisliste->trigger(); }, sofort));
    pausen.add(QStringLiteral("Veranstaltung wählen"), schritt([&f] {
                   f.comboBoxErgebnisseVeranstaltung->setCurrentIndex(
                       f.comboBoxErgebnisseVeranstaltung->findData(Saisondatenbank::grosse_veranstaltung));
               }, sofort));
    pausen.add(QStringLiteral("Rennen wählen (bis die Vorschau steht)"), bis_zur_vorschau([&f] {
                   f.comboBoxErgebnisseWettkampf->setCurrentIndex(
                       f.comboBoxErgebnisseWettkampf->findData(Saisondatenbank::grosses_rennen));
               }));
    pausen.add(QStringLiteral("Seite verlassen"), schritt([&f] { f.actionVeranstaltungen->trigger(); }, sofort));
    ziele.arbeit(!f.tableViewErgebnisliste->model() && f.textEditErgebnisseVorschau->document()->isEmpty(),
                 QStringLiteral("die verlassene Ergebnisseite behält Tabelle oder Vorschau"));
    pausen.add(QStringLiteral("Seite wieder öffnen (bis die Vorschau steht)"),
               bis_zur_vorschau([&f] { f.actionErgebnisliste->trigger(); }));
    // Once the page has settled.
    pausen.vergleich(leerlauf());

    vorname_aendern(QStringLiteral("Vorname %1").arg(laeufe.aktualisieren.size()));
    const Pause aktualisiert = bis_zur_vorschau([&w] { w->ergebnisse().page().ergebnisse_update(); });
    pausen.add(QStringLiteral("Aktualisieren nach einer Änderung (bis die Vorschau steht)"), aktualisiert);
    laeufe.aktualisieren.append(double(aktualisiert.eigene_ms));
    auto *document = new QTextDocument(f.textEditErgebnisseVorschau);
    document->setHtml(html);
    laeufe.auf_einmal.append(double(
        laengste_pause([&f, document] { f.textEditErgebnisseVorschau->setDocument(document); }, sofort).eigene_ms));

    ziele.arbeit(importieren(saison, import), QStringLiteral("der Import hat nicht alle Teilnehmer gespeichert"));
    vorname_aendern(QStringLiteral("Vorname"));
    pausen.add(QStringLiteral("Aktualisieren nach dem Import von %1 Teilnehmern (bis die Vorschau steht)").arg(import_zeilen),
               bis_zur_vorschau([&w] { w->ergebnisse().page().ergebnisse_update(); }));
    std::fflush(stdout);

    // The work: every starter in the table and in the preview, built anew after the import.
    QAbstractItemModel *tabelle = f.tableViewErgebnisliste->model();
    while (tabelle->canFetchMore({}))
        tabelle->fetchMore({});
    const int fehlend = fehlende_namen(PreviewPieces::text(*f.textEditErgebnisseVorschau->document()));
    ziele.arbeit(tabelle->rowCount() == Saisondatenbank::grosses_rennen_starter,
                 QStringLiteral("die Ergebnistabelle zeigt %1 Zeilen").arg(tabelle->rowCount()));
    ziele.arbeit(fehlend == 0, QStringLiteral("%1 Starter fehlen in der Vorschau").arg(fehlend));
}

// The results page over several runs, each on a fresh copy of the season's database.
void teil_seite(VelmorAppContext &context, const QString &saison, const QString &html, const QString &ordner,
                Ziele &ziele)
{
    Seitenlaeufe laeufe;
    auf_frischen_kopien(saison, ordner, seiten_laeufe, import_zeilen, ziele,
                        [&](const QString &kopie, const QString &import) {
                            ein_lauf(context, kopie, html, import, laeufe, ziele);
                            datenbankseite(context, kopie, laeufe.pausen);
                        });
    std::printf("Ergebnisseite in der Saisondatenbank, längste Pause der Oberfläche ohne Warten auf einen Prozessor, "
                "%d Läufe:\n",
                seiten_laeufe);
    laeufe.pausen.drucken(ziele, target_median_pause_ms);
    std::printf("  Aktualisieren nach einer Änderung: Median %.0f ms; dieselbe Liste auf einmal in die Vorschau gesetzt: "
                "Median %.0f ms; Verhältnis %.3f\n",
                median(laeufe.aktualisieren), median(laeufe.auf_einmal),
                median(laeufe.aktualisieren) / median(laeufe.auf_einmal));
}

// A window that prints to `pdf`, on the results page with the large race's event chosen;
// `fertig` holds once the preview of the race chosen then is whole.
struct Druckfenster
{
    Hauptfenster w;
    bool fertig = false;

    Druckfenster(VelmorAppContext &context, const QString &db_path, const QString &pdf)
        : w(context, db_path, {}, [&pdf](WindowSeams &seams) { seams.run_dialog = print_to_pdf(pdf); })
    {
        QObject::connect(&w->ergebnisse(), &ErgebnisseController::preview_done, [this] { fertig = true; });
        Ui_MainWindow &f = w->form();
        f.actionErgebnisliste->trigger();
        f.comboBoxErgebnisseVeranstaltung->setCurrentIndex(
            f.comboBoxErgebnisseVeranstaltung->findData(Saisondatenbank::grosse_veranstaltung));
    }
    void rennen_waehlen()
    {
        QComboBox *box = w->form().comboBoxErgebnisseWettkampf;
        box->setCurrentIndex(box->findData(Saisondatenbank::grosses_rennen));
    }
};

// The PDF of the list the results page shows, from the click on "drucken" until the status bar
// names the whole file, against the list's `html` printed bare by QTextDocument::print, and the
// longest pause of the window meanwhile.
void teil_pdf(VelmorAppContext &context, const QString &saison, const QString &html, const QString &ordner,
              Ziele &ziele)
{
    const QString pdf = ordner + QStringLiteral("/ergebnisliste.pdf");
    Druckfenster fenster(context, saison, pdf);
    Hauptfenster &w = fenster.w;
    Ui_MainWindow &f = w->form();
    fenster.rennen_waehlen();
    const bool vorschau_steht = laengste_pause([] {}, [&fenster] { return fenster.fertig; }).fertig;
    ziele.arbeit(vorschau_steht, QStringLiteral("die Vorschau wurde nicht fertig"));
    const QString gespeichert = QStringLiteral("Gespeichert: ") + pdf;

    QList<double> programm, bare;
    Pause laengste;
    QString text, text_bare;
    for (int i = 0; i < pdf_repetitions; ++i) {
        QFile::remove(pdf);
        w->statusBar()->clearMessage();
        QElapsedTimer uhr;
        double dauer = -1.0;
        const Pause pause = laengste_pause([&] { uhr.start(); f.pushButtonErgebnislisteDrucken->click(); },
                                           [&] {
                                               if (w->statusBar()->currentMessage() != gespeichert)
                                                   return false;
                                               if (dauer < 0)
                                                   dauer = double(uhr.nsecsElapsed()) / 1e6;
                                               return true;
                                           },
                                           120000);
        ziele.arbeit(pause.fertig, QStringLiteral("die PDF-Datei wurde nicht fertig"));
        programm.append(dauer);
        if (pause.eigene_ms >= laengste.eigene_ms)
            laengste = pause;
        text = pdf_text(pdf);

        const QString bare_pdf = ordner + QStringLiteral("/bare.pdf");
        bare.append(messen([&] {
                        // Wrapped and styled as the preview's edit lays the list out.
                        QTextDocument document;
                        QTextOption option = document.defaultTextOption();
                        option.setWrapMode(f.textEditErgebnisseVorschau->wordWrapMode());
                        document.setDefaultTextOption(option);
                        document.setDefaultStyleSheet(ResultsPreview::vorschau_stylesheet);
                        document.setHtml(html);
                        QPrinter printer(QPrinter::HighResolution);
                        printer.setOutputFormat(QPrinter::PdfFormat);
                        printer.setOutputFileName(bare_pdf);
                        document.print(&printer);
                    }).wall_ms);
        text_bare = pdf_text(bare_pdf);
    }
    const int fehlend = fehlende_namen(text);
    ziele.arbeit(fehlend == 0, QStringLiteral("%1 Starter fehlen in der PDF-Datei").arg(fehlend));
    const int fehlend_bare = fehlende_namen(text_bare);
    ziele.arbeit(fehlend_bare == 0, QStringLiteral("%1 Starter fehlen im bloßen Druck").arg(fehlend_bare));
    const double verhaeltnis = median(programm) / median(bare);
    std::printf("PDF der Ergebnisliste aus der Seite (%d Starter, Mediane aus %d, Wanduhr):\n",
                Saisondatenbank::grosses_rennen_starter, pdf_repetitions);
    std::printf("  Vom Klick bis zur ganzen Datei: %.0f ms; dasselbe HTML mit QTextDocument::print: %.0f ms; "
                "Verhältnis %.2f (Ziel: höchstens %.1fx) - %s\n",
                median(programm), median(bare), verhaeltnis, target_pdf_ratio,
                ziele.pruefen(verhaeltnis <= target_pdf_ratio));
    pause_drucken("Längste Pause der Oberfläche, während die PDF-Datei entsteht", laengste, ziele);
}

// The process's resident memory in MB, now ("VmRSS:") or at its peak since the last reset ("VmHWM:").
double speicher_mb(const char *feld)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1.0;
    for (const QByteArray &zeile : status.readAll().split('\n'))
        if (zeile.startsWith(feld))
            return zeile.mid(qsizetype(qstrlen(feld))).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1.0;
}

// Lets the peak start again from what the process holds now.
void spitze_zuruecksetzen()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

struct Phase
{
    double ms = -1.0;
    // Peak memory above what the process held before, and the peak itself.
    double mehr_mb = -1.0;
    double spitze_mb = -1.0;
    bool fertig = false;
};

// Runs `begin` and the window until `done`, at most `patience_ms`: wall clock and peak memory.
Phase phase(const std::function<void()> &begin, const std::function<bool()> &done, int patience_ms)
{
    const double vorher = speicher_mb("VmRSS:");
    spitze_zuruecksetzen();
    QElapsedTimer uhr;
    uhr.start();
    begin();
    Phase p;
    while (!(p.fertig = done()) && uhr.elapsed() < patience_ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    p.ms = double(uhr.nsecsElapsed()) / 1e6;
    p.spitze_mb = speicher_mb("VmHWM:");
    p.mehr_mb = p.spitze_mb - vorher;
    return p;
}

// In a process of its own: the race alone with `starter` starters, its preview from the choice of
// the race until whole and its PDF from the click until written, each at most `patience_ms`.
// Prints one line for the parent.
int liste_messen(VelmorAppContext &context, int starter, int patience_ms)
{
    QTemporaryDir ordner(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_results-XXXXXX"));
    const QString rennen = ordner.filePath(QStringLiteral("rennen.sqlite"));
    Saisondatenbank::anlegen(rennen, Saisondatenbank::Umfang::NurGrossesRennen, starter);
    const QString pdf = ordner.filePath(QStringLiteral("liste.pdf"));
    Druckfenster fenster(context, rennen, pdf);
    const Phase vorschau =
        phase([&fenster] { fenster.rennen_waehlen(); }, [&fenster] { return fenster.fertig; }, patience_ms);
    const QString gespeichert = QStringLiteral("Gespeichert: ") + pdf;
    Hauptfenster &w = fenster.w;
    const Phase druck = phase([&w] { w->form().pushButtonErgebnislisteDrucken->click(); },
                              [&w, &gespeichert] { return w->statusBar()->currentMessage() == gespeichert; }, patience_ms);
    std::printf("LISTE %d %.0f %.1f %.1f %d %.0f %.1f %.1f %d\n", starter, vorschau.ms, vorschau.mehr_mb,
                vorschau.spitze_mb, int(vorschau.fertig), druck.ms, druck.mehr_mb, druck.spitze_mb, int(druck.fertig));
    return 0;
}

// The figures of one size, as its process printed them.
struct Messliste
{
    Phase vorschau;
    Phase druck;
};

std::optional<Messliste> liste_im_prozess(int starter, int patience_ms)
{
    QProcess prozess;
    prozess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    prozess.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("liste"), QString::number(starter), QString::number(patience_ms)});
    prozess.waitForFinished(3 * patience_ms + 600000);
    static const QRegularExpression zeile(QStringLiteral("^LISTE (.*)$"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch treffer = zeile.match(QString::fromUtf8(prozess.readAllStandardOutput()));
    const QStringList w = treffer.captured(1).split(QLatin1Char(' '));
    if (!treffer.hasMatch() || w.size() != 9)
        return std::nullopt;
    return Messliste{{w[1].toDouble(), w[2].toDouble(), w[3].toDouble(), w[4] == QLatin1String("1")},
                 {w[5].toDouble(), w[6].toDouble(), w[7].toDouble(), w[8] == QLatin1String("1")}};
}

void teil_lange_liste(Ziele &ziele)
{
    const std::optional<Messliste> kurz = liste_im_prozess(Saisondatenbank::grosses_rennen_starter, 120000);
    ziele.arbeit(kurz && kurz->vorschau.fertig && kurz->druck.fertig,
                 QStringLiteral("Vorschau oder PDF der Liste von %1 Startern nicht fertig").arg(Saisondatenbank::grosses_rennen_starter));
    if (!kurz)
        return;
    // Beyond its target's time the long list counts as missed.
    const int geduld = int(target_liste_ratio * std::max(kurz->vorschau.ms, kurz->druck.ms)) + 10000;
    const std::optional<Messliste> lang = liste_im_prozess(lange_liste, geduld);
    ziele.arbeit(lang.has_value(), QStringLiteral("die Liste von %1 Startern lieferte keine Zahlen").arg(lange_liste));
    std::printf("Ergebnisliste des Rennens allein, %d gegen %d Starter, Wanduhr und Spitze des Speichers über dem vorher "
                "belegten (je ein Prozess, Ziel: höchstens %.0fx und unter %.0f MB):\n",
                lange_liste, Saisondatenbank::grosses_rennen_starter, target_liste_ratio, target_liste_mb);
    const auto zeile = [&ziele](const char *was, const Phase &k, const Phase &l) {
        const double zeit = l.ms / k.ms;
        const double speicher = l.mehr_mb / std::max(1.0, k.mehr_mb);
        std::printf("  %s: %.0f ms, +%.0f MB (Spitze %.0f MB) gegen %.0f ms, +%.0f MB (Spitze %.0f MB)%s; Verhältnis "
                    "Zeit %.1fx, Speicher %.1fx - %s\n",
                    was, l.ms, l.mehr_mb, l.spitze_mb, k.ms, k.mehr_mb, k.spitze_mb, l.fertig ? "" : " (nicht fertig)",
                    zeit, speicher,
                    ziele.pruefen(l.fertig && k.fertig && zeit <= target_liste_ratio && speicher <= target_liste_ratio
                                  && l.spitze_mb < target_liste_mb));
    };
    const Messliste leer;
    zeile("Vorschau (von der Wahl des Rennens, bis sie ganz steht)", kurz->vorschau, lang ? lang->vorschau : leer.vorschau);
    zeile("PDF (vom Klick auf drucken bis zur ganzen Datei)", kurz->druck, lang ? lang->druck : leer.druck);
}

} // namespace

int main(int argc, char *argv[])
{
    BenchContext context(argc, argv);
    if (argc > 3 && QByteArray(argv[1]) == "liste")
        return liste_messen(context.app(), QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toInt());
    Ziele ziele;
    // On the disk in the build folder, as the program keeps its database.
    QTemporaryDir ordner(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_results-XXXXXX"));
    const QString rennen = ordner.filePath(QStringLiteral("rennen.sqlite"));
    const QString saison = ordner.filePath(QStringLiteral("saison.sqlite"));
    QElapsedTimer aufbau;
    aufbau.start();
    const Saisondatenbank::Inhalt nur_rennen = Saisondatenbank::anlegen(rennen, Saisondatenbank::Umfang::NurGrossesRennen);
    const Saisondatenbank::Inhalt ganze_saison = Saisondatenbank::anlegen(saison, Saisondatenbank::Umfang::Saison);
    std::printf("Saisondatenbank: %d Veranstaltungen, %d Wettkämpfe, %d Wettkämpfer, %d Starter, %d Zeiten; das Rennen "
                "allein: %d Starter, %d Zeiten (angelegt in %lld ms)\n",
                ganze_saison.veranstaltungen, ganze_saison.wettkaempfe, ganze_saison.wettkaempfer, ganze_saison.starter,
                ganze_saison.zeiten, nur_rennen.starter, nur_rennen.zeiten, qlonglong(aufbau.elapsed()));
    ziele.arbeit(ganze_saison.starter == 24000 && ganze_saison.zeiten == 100000 && nur_rennen.starter == 2000,
                 QStringLiteral("die Datenbanken haben nicht den verlangten Umfang"));

    if (argc == 2 && QByteArray(argv[1]) == "liste") {
        teil_lange_liste(ziele);
        return ziele.exit_code();
    }
    if (argc == 2 && QByteArray(argv[1]) == "seite") {
        teil_seite(context.app(), saison, html_des_rennens(rennen, QStringLiteral("SV1")), ordner.path(), ziele);
        return ziele.exit_code();
    }
    if (argc > 1 && QByteArray(argv[1]) == "datenbank") {
        Pausen pausen;
        auf_frischen_kopien(saison, ordner.path(), seiten_laeufe, import_zeilen, ziele,
                            [&](const QString &kopie, const QString &import) {
                                ziele.arbeit(importieren(kopie, import),
                                             QStringLiteral("der Import hat nicht alle Teilnehmer gespeichert"));
                                datenbankseite(context.app(), kopie, pausen);
                            });
        std::printf("Datenbankseite nach dem Import, längste Pause der Oberfläche ohne Warten auf einen Prozessor, %d "
                    "Läufe:\n",
                    seiten_laeufe);
        pausen.drucken(ziele, target_median_pause_ms);
        return ziele.exit_code();
    }
    teil_berechnung(rennen, ziele);
    teil_saison(rennen, saison, ziele);
    teil_seite(context.app(), saison, html_des_rennens(rennen, QStringLiteral("SV1")), ordner.path(), ziele);
    // The list as the page prints it, which names no federation.
    teil_pdf(context.app(), saison, html_des_rennens(rennen, {}), ordner.path(), ziele);
    std::fflush(stdout);
    teil_lange_liste(ziele);
    return ziele.exit_code();
}
