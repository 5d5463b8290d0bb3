/*
 * Builds a reproducible SQLite database of a ski season with raw prepared statements and counts
 * its rows afterwards. Saisondatenbank::anlegen lets InitKovraDatabase create the tables, then
 * opens the file itself and fills it through one Fueller inside a single transaction. The large
 * race must be written first, because saison() relies on its event's fixed id and on its
 * competitors having the ids from 1 upwards. Random values come from generators with fixed seeds,
 * so the order and number of draws are part of the result: an added or moved draw changes the data
 * after it. Failed statements throw, which abandons the transaction.
 */
#include "saisondatenbank.h"

#include "core/exceptions.h"
#include "database/initdb.h"

#include <QDate>
#include <QFile>
#include <QStringList>
#include <QTime>

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <random>
#include <variant>
#include <vector>

namespace {

// Includes the large race's event: 29 ordinary events and that one, so 30 * 4 = 120 races with the
// large race among them.
constexpr int veranstaltungen = 30;
constexpr int rennen_je_veranstaltung = 4;
constexpr int wettkaempfer_gesamt = 10000;
constexpr int starter_gesamt = 24000;
// Rows in zeiten, uncounted times included; saison() tops the table up until this number is
// reached.
constexpr int zeiten_gesamt = 100000;
// The large race's event has more competitors than the race has starters.
constexpr int wettkaempfer_grosse_veranstaltung = 2400;
constexpr int klassen_je_rennen = 8;
constexpr int laeufe_saisonrennen = 4;
constexpr int verbaende = 8;

// Stamps in 1/10000 s since midnight: run 1 from 7:00, the next runs three hours apart, a runner
// every 10 s.
constexpr qint64 erster_start = 252000000;
// A race may have at most 1080 starters before the stamps of one run reach into those of the next:
// 108000000 / 100000.
constexpr qint64 laufabstand = 108000000;
constexpr qint64 startabstand = 100000;

// 50 family names and, below, 50 first names give 2500 pairs. An entry listed twice would break
// the uniqueness of names within an event, and a changed length moves the pairing of the later
// competitors.
const QStringList nachnamen = {
    "Huber",   "Maier",  "Berger",  "Wolf",    "Schmid",  "Schäfer", "Brunner", "Gruber", "Hofer",   "Moser",
    "Steiner", "Bauer",  "Wagner",  "Pichler", "Egger",   "Fischer", "Winkler", "Weber",  "Lechner", "Köhler",
    "Müller",  "Öttl",   "Strauss", "Straße",  "Abt",     "Äbi",     "Zangerl", "Kofler", "Haas",    "Ried",
    "Frank",   "Lang",   "Keller",  "Graf",    "Leitner", "Wimmer",  "Fuchs",   "Auer",   "Rainer",  "Kraus",
    "Vogel",   "Jäger",  "Stadler", "Eder",    "Koller",  "Mayr",    "Lindner", "Seidl",  "Hauser",  "Sommer"};
const QStringList vornamen = {
    "Anna",  "Lena",    "Eva",    "Sophie", "Marie", "Laura", "Julia", "Hannah", "Lea",   "Emma",
    "Mia",   "Paula",   "Clara",  "Ida",    "Nina",  "Lisa",  "Sara",  "Greta",  "Luisa", "Jana",
    "Max",   "Paul",    "Felix",  "Jonas",  "Lukas", "Noah",  "Elias", "Leon",   "Ben",   "Tim",
    "Jakob", "Moritz",  "Simon",  "David",  "Anton", "Emil",  "Karl",  "Florian", "Niklas", "Tobias",
    "Fabian", "Stefan", "Andreas", "Michael", "Peter", "Johannes", "Sebastian", "Martin", "Georg", "Franz"};

using Wert = std::variant<std::monostate, qint64, double, QString>;

// One statement prepared once and run for many rows, each on its own bound values.
class Anweisung
{
public:
    // A failed prepare leaves m_statement null, so nothing needs finalizing although the
    // destructor does not run after a throw here.
    Anweisung(sqlite3 *db, const char *sql) : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
            throw KovraDatabaseException(QString::fromUtf8(sqlite3_errmsg(db)) + QStringLiteral(": ") + sql);
    }
    // Has to run before the connection is closed: sqlite3_close refuses a connection that still
    // has unfinalized statements.
    ~Anweisung() { sqlite3_finalize(m_statement); }
    // A copy would finalize the same statement a second time.
    Anweisung(const Anweisung &) = delete;
    Anweisung &operator=(const Anweisung &) = delete;

    // Runs the statement; the new row's id.
    qint64 ausfuehren(std::initializer_list<Wert> werte)
    {
        // SQLite numbers parameters from 1, so the first value goes to ?1. A default Wert, written
        // as {} in the calls, matches none of the three types and is bound as NULL.
        int stelle = 1;
        for (const Wert &wert : werte) {
            if (const auto *zahl = std::get_if<qint64>(&wert))
                sqlite3_bind_int64(m_statement, stelle, *zahl);
            else if (const auto *dezimal = std::get_if<double>(&wert))
                sqlite3_bind_double(m_statement, stelle, *dezimal);
            else if (const auto *text = std::get_if<QString>(&wert)) {
                // The UTF-8 bytes live only until the end of this block, before the statement
                // runs; SQLITE_TRANSIENT makes SQLite take its own copy.
                const QByteArray utf8 = text->toUtf8();
                sqlite3_bind_text(m_statement, stelle, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            } else
                sqlite3_bind_null(m_statement, stelle);
            ++stelle;
        }
        // An INSERT returns no rows, so SQLITE_DONE means success. Reset and clearing come before
        // the check, which leaves the statement ready for the next row and no old value bound.
        const int schritt = sqlite3_step(m_statement);
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
        if (schritt != SQLITE_DONE)
            throw KovraDatabaseException(QString::fromUtf8(sqlite3_errmsg(m_db)));
        // After an INSERT OR IGNORE that skipped its row this is still the id of an earlier
        // insert, so the result for m_log must not be used.
        return sqlite3_last_insert_rowid(m_db);
    }

private:
    // Borrowed, for error texts and row ids; the connection has to outlive this object.
    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
};

Wert oder_null(const std::optional<qint64> &zahl)
{
    return zahl ? Wert(*zahl) : Wert();
}

// Stamps are in 1/10000 s, so a tenth of one is milliseconds and the last digit is dropped:
// 252100001 becomes 25210000 ms, 07:00:10.000. QTime wraps at midnight, so a stamp from 864000000
// on would start at 00:00 again under the same date.
QString tageszeit(const QDate &tag, qint64 stempel)
{
    return tag.toString(Qt::ISODate) + QLatin1Char(' ')
           + QTime(0, 0).addMSecs(int(stempel / 10)).toString(QStringLiteral("HH:mm:ss.zzz"));
}

// A run's outcome drawn like a real race: mostly valid, some out, a few not started.
struct Lauf
{
    // "OK" and "DQ" come with a time in hundertstel, "NiZ" and "NaS" without one.
    QString gueltig; // empty: no times row
    std::optional<int> hundertstel;
};

// Both numbers are drawn before the outcome is chosen, so a call takes two draws whatever it
// returns. Of the values 0 to 99, 85 give OK, 5 NiZ, 4 DQ, 3 NaS and 3 no row. With basis 5000 the
// time lies between 50.00 and 64.99 s.
Lauf lauf_ziehen(std::mt19937 &random, int basis)
{
    const int wurf = int(random() % 100);
    const int zeit = basis + int(random() % 1500);
    if (wurf < 85)
        return {QStringLiteral("OK"), zeit};
    if (wurf < 90)
        return {QStringLiteral("NiZ"), std::nullopt};
    if (wurf < 94)
        return {QStringLiteral("DQ"), zeit};
    if (wurf < 97)
        return {QStringLiteral("NaS"), std::nullopt};
    return {};
}

// Writes the rows and hands back their ids, with one prepared statement per table. The caller's
// Rennen carries a race from call to call: wettkampf() creates it, klassen() adds its classes,
// starter() its starters, and zeit() reads from it. Parents go in before their children, as
// foreign keys are enforced.
class Fueller
{
public:
    // The tables must exist already, since preparing a statement checks their names and columns.
    // If one fails, the members prepared before it are finalized as the exception leaves. m_klasse
    // uses ?7 twice, so startreihenfolge_a and relative_staerke get the same value.
    explicit Fueller(sqlite3 *db)
        : m_veranstaltung(db, "INSERT INTO veranstaltungen (bezeichnung, bezeichnung_kurz, ort, datum_von, ausrichter)"
                              " VALUES (?1, ?2, ?3, ?4, ?5)"),
          m_wettkampf(db, "INSERT INTO wettkaempfe (veranstaltungs_id, name, disziplin, code, laeufe, datum, startzeit,"
                          " modus, f_wert, schiedsrichter, kurssetzer, modus_auslosung)"
                          " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, 1)"),
          m_klasse(db, "INSERT INTO wettkampf_altersklassen (wettkampf_id, altersklasse, altersklasse_kurz, geschlecht,"
                       " alter_von, alter_bis, startreihenfolge_a, relative_staerke, active)"
                       " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7, 1)"),
          m_wettkaempfer(db, "INSERT INTO wettkaempfer (veranstaltungs_id, name, vorname, geschlecht, jahrgang, verein,"
                             " verband, code) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"),
          m_starter(db, "INSERT INTO starter (wettkampf_id, wettkaempfer_id, wettkampf_altersklassen_id, startnummer,"
                        " punkte) VALUES (?1, ?2, ?3, ?4, ?5)"),
          m_position(db, "INSERT INTO startreihenfolge (starter_id, lauf, startposition) VALUES (?1, ?2, ?3)"),
          m_zeit(db, "INSERT INTO zeiten (starter_id, wettkampf_id, lauf_nr, zeitstempel_start, zeitstempel_ziel,"
                     " gueltig, geraete_index, geraete_name, geraete_datum_start, geraete_datum_ziel, kommentar)"
                     " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)"),
          m_ereignis(db, "INSERT INTO ereignis_log (geraete_zeitstempel, station, geraete_index, geraete_name,"
                         " geraete_zeit) VALUES (?1, ?2, ?3, ?4, ?5)"),
          m_log(db, "INSERT OR IGNORE INTO zeiten_log (geraete_zeitstempel, station, geraete_index, name, datum,"
                    " geraete_zeit) VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
    {
    }

    // The ids of one race as written so far, kept in memory so that later steps need not query the
    // database.
    struct Rennen
    {
        int id = 0;
        QDate tag;
        // Ids in creation order: index i is "Klasse i", with an even i for women.
        QList<int> klassen;
        // Starter id and bib in start order of run 1.
        QList<std::pair<int, int>> starter;
    };

    int veranstaltung(const QString &name, const QString &kurz, const QDate &tag)
    {
        return int(m_veranstaltung.ausfuehren({name, kurz, QStringLiteral("Ort ") + kurz, tag.toString(Qt::ISODate),
                                               QStringLiteral("SC Ausrichter ") + kurz}));
    }

    // The returned race has no classes or starters yet. An f_wert left out is stored as NULL.
    Rennen wettkampf(int veranstaltung, const QDate &tag, const QString &name, const QString &disziplin,
                     const QString &code, int laeufe, int modus, std::optional<qint64> f_wert)
    {
        Rennen rennen;
        rennen.tag = tag;
        rennen.id = int(m_wettkampf.ausfuehren(
            {qint64(veranstaltung), name, disziplin, code, qint64(laeufe), tag.toString(Qt::ISODate),
             QStringLiteral("10:00"), qint64(modus), oder_null(f_wert), QStringLiteral("Huber"),
             QStringLiteral(R"({"1": "Berger", "2": "Wolf"})")}));
        return rennen;
    }

    // Classes come in pairs, women then men, that share a start order: i = 0 is w, 200 to 201,
    // order 1; i = 1 is m, 202 to 203, order 1; i = 2 is w, 204 to 205, order 2. The ranges lie
    // above the ages that the drawn birth years give, so a starter's class follows from the id
    // passed to starter(), not from age.
    void klassen(Rennen &rennen, int anzahl)
    {
        for (int i = 0; i < anzahl; ++i) {
            const bool frauen = i % 2 == 0;
            rennen.klassen.append(int(m_klasse.ausfuehren(
                {qint64(rennen.id), QStringLiteral("Klasse %1").arg(i), QStringLiteral("K%1").arg(i),
                 frauen ? QStringLiteral("w") : QStringLiteral("m"), qint64(200 + 2 * i), qint64(201 + 2 * i),
                 qint64(i / 2 + 1)})));
        }
    }

    // A competitor of the event; `nummer` counts within the event, so names stay unique there:
    // beyond the pairs of names, the first name is numbered.
    int wettkaempfer(int veranstaltung, int nummer, std::mt19937 &random, bool frau)
    {
        // The four draws are made up front, so a competitor uses the same number of them whether
        // or not the optional values are stored. verband runs from 0 to 8, with 0 meaning none; a
        // third of the codes stay NULL.
        const int verband = int(random() % (verbaende + 1));
        const int jahrgang = 1960 + int(random() % 55);
        const int verein = int(random() % 60);
        const bool mit_code = random() % 3 != 0;
        // The family name changes fastest: numbers 0 to 49 share the first first name, and 50
        // starts again at the first family name with the second one. Number 2500 repeats the first
        // pair and gets " 2" added to its first name.
        const qsizetype paare = nachnamen.size() * vornamen.size();
        QString vorname = vornamen.at((nummer / nachnamen.size()) % vornamen.size());
        if (nummer >= paare)
            vorname += QLatin1Char(' ') + QString::number(nummer / paare + 1);
        // The code counts from 100000 within the event, so competitors of different events can
        // have the same one.
        return int(m_wettkaempfer.ausfuehren(
            {qint64(veranstaltung), nachnamen.at(nummer % nachnamen.size()), vorname,
             frau ? QStringLiteral("w") : QStringLiteral("m"),
             qint64(jahrgang), QStringLiteral("Skiclub %1").arg(verein),
             verband == 0 ? Wert() : Wert(QStringLiteral("SV%1").arg(verband)),
             mit_code ? Wert(QString::number(100000 + nummer)) : Wert()}));
    }

    // Bibs follow the order of the calls: the first starter gets 1, and the bib is also the start
    // position in run 1. Index i of rennen.starter therefore has bib i + 1.
    int starter(Rennen &rennen, int wettkaempfer, int klasse, std::mt19937 &random)
    {
        const int startnummer = int(rennen.starter.size()) + 1;
        // A quarter have no points, the others 0.00 to 299.99. The second number is drawn only
        // when there are points, so the count of draws varies here, though it is the same for the
        // same seed.
        const Wert punkte = random() % 4 == 0 ? Wert() : Wert(double(random() % 30000) / 100.0);
        const int id = int(m_starter.ausfuehren(
            {qint64(rennen.id), qint64(wettkaempfer), qint64(klasse), qint64(startnummer), punkte}));
        m_position.ausfuehren({qint64(id), qint64(1), qint64(startnummer)});
        rennen.starter.append({id, startnummer});
        return id;
    }

    // A times row as timing leaves it, with its device events; `position` is the place in the
    // run's start order and the device's timing index.
    void zeit(const Rennen &rennen, int lauf, int position, const std::pair<int, int> &starter, const Lauf &ergebnis)
    {
        const auto [starter_id, startnummer] = starter;
        const QString name = QString::number(startnummer);
        // Not started means no stamps and no device events. The negative starter id serves as the
        // device index, apart from the positions, which begin at 1.
        if (ergebnis.gueltig == QLatin1String("NaS")) {
            m_zeit.ausfuehren({qint64(starter_id), qint64(rennen.id), qint64(lauf), {}, {}, ergebnis.gueltig,
                               qint64(-starter_id), name, {}, {}, {}});
            ++m_zeiten;
            return;
        }
        // Adding the race id keeps apart the stamps of races that share a run and position. Run 2,
        // position 3 in race 5 starts at 252000000 + 108000000 + 300000 + 5 = 360300005, which is
        // 10:00:30.
        const qint64 start = erster_start + (lauf - 1) * laufabstand + qint64(position) * startabstand + rennen.id;
        // A hundredth is 100 units of the stamp, so 5234 puts the finish 523400 after the start.
        // Without a time the finish stays NULL and has no event below.
        const std::optional<qint64> ziel =
            ergebnis.hundertstel ? std::optional<qint64>(start + qint64(*ergebnis.hundertstel) * 100) : std::nullopt;
        m_zeit.ausfuehren({qint64(starter_id), qint64(rennen.id), qint64(lauf), start, oder_null(ziel), ergebnis.gueltig,
                           qint64(position), name, tageszeit(rennen.tag, start),
                           ziel ? Wert(tageszeit(rennen.tag, *ziel)) : Wert(),
                           ergebnis.gueltig == QLatin1String("DQ") ? Wert(QStringLiteral("Tor 12 ausgelassen")) : Wert()});
        ++m_zeiten;
        // Station 1 marks the start and 128 the finish. Both events carry the index and name of
        // the times row.
        ereignis(rennen, 1, start, position, name);
        if (ziel)
            ereignis(rennen, 128, *ziel, position, name);
    }

    // A time taken out of every run (run 0), as a re-run leaves it.
    void nicht_gewertet(const Rennen &rennen, int position, const std::pair<int, int> &starter, int hundertstel)
    {
        // One unit later than the starter's counted start in run 1, so the two differ. The index
        // from 10001 on stays clear of the run positions, and no device events are written.
        const qint64 start = erster_start + qint64(position) * startabstand + rennen.id + 1;
        m_zeit.ausfuehren({qint64(starter.first), qint64(rennen.id), qint64(0), start, start + qint64(hundertstel) * 100,
                           QStringLiteral("OK"), qint64(10000 + position), QString::number(starter.second),
                           tageszeit(rennen.tag, start), tageszeit(rennen.tag, start + qint64(hundertstel) * 100), {}});
        ++m_zeiten;
    }

    // For runs after the first, as starter() has already stored the position for run 1.
    void position(int starter_id, int lauf, int position) { m_position.ausfuehren({qint64(starter_id), qint64(lauf), qint64(position)}); }

    // Rows written to zeiten by zeit() and nicht_gewertet(); saison() fills up by this count.
    int zeiten() const { return m_zeiten; }

private:
    // The same event goes into both logs. zeiten_log also takes the plain date, and there a row
    // that breaks a uniqueness rule is skipped silently instead of ending the build.
    void ereignis(const Rennen &rennen, int station, qint64 stempel, int index, const QString &name)
    {
        const QString zeit = tageszeit(rennen.tag, stempel);
        m_ereignis.ausfuehren({stempel, qint64(station), qint64(index), name, zeit});
        m_log.ausfuehren({stempel, qint64(station), qint64(index), name, rennen.tag.toString(Qt::ISODate), zeit});
    }

    Anweisung m_veranstaltung;
    Anweisung m_wettkampf;
    Anweisung m_klasse;
    Anweisung m_wettkaempfer;
    Anweisung m_starter;
    Anweisung m_position;
    Anweisung m_zeit;
    Anweisung m_ereignis;
    Anweisung m_log;
    int m_zeiten = 0;
};

// The federation race of `starter` starters in 20 classes with two runs; run 2 in reverse order
// of the valid run-1 times. Drawn from its own seed, so 2,000 starters are the same in both sizes.
void grosses_rennen_fuellen(Fueller &fueller, int veranstaltung, const QDate &tag, int starter)
{
    std::mt19937 random(29);
    Fueller::Rennen rennen = fueller.wettkampf(veranstaltung, tag, QStringLiteral("Riesenslalom"), QStringLiteral("RS"),
                                               QStringLiteral("D2605"), 2, 2, 1010);
    fueller.klassen(rennen, Saisondatenbank::grosses_rennen_klassen);
    // Run-1 outcomes, with the same index as rennen.starter.
    QList<Lauf> erste;
    for (int i = 0; i < starter; ++i) {
        const int klasse = int(random() % Saisondatenbank::grosses_rennen_klassen);
        // Even classes are the women's ones, as klassen() creates them, so the competitor's sex
        // fits the class drawn.
        const int wettkaempfer = fueller.wettkaempfer(veranstaltung, i, random, klasse % 2 == 0);
        fueller.starter(rennen, wettkaempfer, rennen.klassen.at(klasse), random);
        erste.append(lauf_ziehen(random, 5000));
    }
    // Run 2 is drawn after the loop above has finished, so a higher number of starters leaves the
    // entries and first runs of the earlier ones unchanged.
    QList<std::pair<int, qsizetype>> zweiter_lauf; // run-1 time, starter
    for (qsizetype i = 0; i < rennen.starter.size(); ++i) {
        if (!erste.at(i).gueltig.isEmpty())
            fueller.zeit(rennen, 1, int(i) + 1, rennen.starter.at(i), erste.at(i));
        // Only OK qualifies for run 2: a DQ has a time as well but is left out.
        if (erste.at(i).gueltig == QLatin1String("OK"))
            zweiter_lauf.append({*erste.at(i).hundertstel, i});
    }
    // Slowest first. Equal times are ordered by the higher index, so the order is fully
    // determined: (5400, 7), (5400, 3), (5100, 9).
    std::sort(zweiter_lauf.begin(), zweiter_lauf.end(), std::greater<>());
    for (qsizetype p = 0; p < zweiter_lauf.size(); ++p) {
        const auto &starter = rennen.starter.at(zweiter_lauf.at(p).second);
        // The position is stored even when the draw below yields no times row.
        fueller.position(starter.first, 2, int(p) + 1);
        const Lauf zweiter = lauf_ziehen(random, 5200);
        if (!zweiter.gueltig.isEmpty())
            fueller.zeit(rennen, 2, int(p) + 1, starter, zweiter);
    }
}

// The rest of the season, one event a week before the large race's: every other race with its
// starters drawn from its event's competitors and four runs, and as many times not counted as
// make up the season's times.
void saison(Fueller &fueller, const QDate &letzter_tag)
{
    // The draws here do not depend on the large race, which has a generator of its own.
    // std::shuffle below may use the generator differently in another standard library, so the
    // same season needs the same library.
    std::mt19937 random(42);
    const QStringList namen = {"Slalom", "Riesenslalom", "Super-G", "Vielseitigkeit"};
    const QStringList disziplinen = {"SL", "RS", "SG", "VS"};
    const int andere_veranstaltungen = veranstaltungen - 1;
    // 30 * 4 - 1 = 119 races share the starters that the large race leaves over.
    const int andere_rennen = veranstaltungen * rennen_je_veranstaltung - 1;
    const int andere_starter = starter_gesamt - Saisondatenbank::grosses_rennen_starter;
    const int andere_wettkaempfer = wettkaempfer_gesamt - wettkaempfer_grosse_veranstaltung;
    QList<Fueller::Rennen> rennen;
    for (int v = 0; v < veranstaltungen; ++v) {
        const bool gross = v == andere_veranstaltungen;
        // The first event lies 7 * 29 = 203 days before letzter_tag and the last one on it.
        const QDate tag = letzter_tag.addDays(-7 * (andere_veranstaltungen - v));
        const int veranstaltung =
            gross ? Saisondatenbank::grosse_veranstaltung
                  : fueller.veranstaltung(QStringLiteral("Bezirkscup %1. Lauf").arg(v + 1),
                                          QStringLiteral("BC%1").arg(v + 1), tag);
        // The competitors of the event beyond those of the large race.
        const int erste_nummer = gross ? Saisondatenbank::grosses_rennen_starter : 0;
        // The remainder goes to the first events, one each: 7600 competitors over 29 events are
        // 262 each with 2 over, so two events have 263. The large event gets what is missing to
        // 2400, numbered after its race's starters so that names stay unique.
        const int anzahl = gross ? wettkaempfer_grosse_veranstaltung - Saisondatenbank::grosses_rennen_starter
                                 : andere_wettkaempfer / andere_veranstaltungen
                                       + (v < andere_wettkaempfer % andere_veranstaltungen ? 1 : 0);
        QList<int> wettkaempfer;
        for (int n = 0; n < anzahl; ++n)
            wettkaempfer.append(fueller.wettkaempfer(veranstaltung, erste_nummer + n, random, n % 2 == 0));
        // The large race's competitors were the first rows of their table, so their ids are 1 to
        // grosses_rennen_starter. They can start in this event's other races too.
        if (gross)
            for (int id = 1; id <= Saisondatenbank::grosses_rennen_starter; ++id)
                wettkaempfer.append(id);
        // The large race already takes the first of its event's four places.
        for (int r = gross ? 1 : 0; r < rennen_je_veranstaltung; ++r) {
            Fueller::Rennen wk = fueller.wettkampf(veranstaltung, tag, namen.at(r), disziplinen.at(r),
                                                   QStringLiteral("B%1%2").arg(v + 1).arg(r), laeufe_saisonrennen,
                                                   r % 2 == 0 ? 2 : 8,
                                                   r % 2 == 0 ? std::optional<qint64>(730) : std::nullopt);
            fueller.klassen(wk, klassen_je_rennen);
            // rennen.size() is the number of races finished so far, and the first ones take the
            // remainder. With 2,000 starters in the large race, 22000 = 119 * 184 + 104: 104 races
            // of 185 and 15 of 184.
            const int starter = andere_starter / andere_rennen
                                + (int(rennen.size()) < andere_starter % andere_rennen ? 1 : 0);
            // Taking the front of a shuffled list gives a random choice in which nobody starts
            // twice in one race.
            std::shuffle(wettkaempfer.begin(), wettkaempfer.end(), random);
            for (int s = 0; s < starter && s < wettkaempfer.size(); ++s)
                fueller.starter(wk, wettkaempfer.at(s), wk.klassen.at(int(random() % klassen_je_rennen)), random);
            // The runs are timed in the order of run 1, and no positions are stored for the later
            // ones. The base time rises by 3 s per run, from 43.00 s in the first to 52.00 s in
            // the fourth.
            for (int lauf = 1; lauf <= laeufe_saisonrennen; ++lauf)
                for (qsizetype p = 0; p < wk.starter.size(); ++p) {
                    const Lauf ergebnis = lauf_ziehen(random, 4000 + 300 * lauf);
                    if (!ergebnis.gueltig.isEmpty())
                        fueller.zeit(wk, lauf, int(p) + 1, wk.starter.at(p), ergebnis);
                }
            // Added once its starters are complete, since the list holds a copy.
            rennen.append(wk);
        }
    }
    // Goes round the races and moves to the next starter after each round: with 119 races, n = 0
    // is the first starter of the first race and n = 120 the second starter of the second. Each
    // turn adds one row, so the count ends exactly on the total unless the runs have passed it
    // already.
    for (int n = 0; fueller.zeiten() < zeiten_gesamt; ++n) {
        const Fueller::Rennen &wk = rennen.at(n % rennen.size());
        const int p = (n / int(rennen.size())) % int(wk.starter.size());
        fueller.nicht_gewertet(wk, p + 1, wk.starter.at(p), 4500 + int(random() % 1500));
    }
}

void ausfuehren(sqlite3 *db, const char *sql)
{
    char *fehler = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &fehler) != SQLITE_OK) {
        // SQLite allocated the message, so it is copied before being freed.
        const QString text = QString::fromUtf8(fehler);
        sqlite3_free(fehler);
        throw KovraDatabaseException(text);
    }
}

// Returns -1 when the query gives no row or cannot be prepared, which sets a missing table apart
// from an empty one (0). Stepping and finalizing a null statement is harmless in SQLite.
int zahl(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    const int wert = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
    sqlite3_finalize(statement);
    return wert;
}

} // namespace

Saisondatenbank::Inhalt Saisondatenbank::anlegen(const QString &path, Umfang umfang, int starter)
{
    // saison() computes the rest of the season from this constant and not from `starter`; another
    // number would miss the totals.
    if (umfang == Umfang::Saison && starter != grosses_rennen_starter)
        throw KovraDatabaseException(QStringLiteral("Die Saison hat ein Rennen von %1 Startern").arg(grosses_rennen_starter));
    if (QFile::exists(path))
        throw KovraDatabaseException(QStringLiteral("Die Saisondatenbank %1 gibt es schon").arg(path));
    {
        // The block ends the schema object before the file is opened again.
        InitKovraDatabase schema(path);
        schema.create_tables();
    }
    sqlite3 *db = nullptr;
    // Without the create flag a missing file is an error here. The handle is closed even after a
    // failed open, since SQLite usually hands one out then too.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw KovraDatabaseException(QStringLiteral("Die Saisondatenbank %1 lässt sich nicht öffnen").arg(path));
    }
    try {
        // Has to come before BEGIN: SQLite ignores this setting inside a transaction.
        ausfuehren(db, "PRAGMA foreign_keys = ON");
        // One transaction for all rows, as a commit per insert would make the build far slower.
        ausfuehren(db, "BEGIN");
        {
            // The block finalizes the statements before COMMIT, and on an exception before the
            // close in the handler.
            Fueller fueller(db);
            // The large race's event is the season's last.
            const QDate tag(2025, 3, 15);
            const int veranstaltung =
                fueller.veranstaltung(QStringLiteral("Bezirkscup Finale"), QStringLiteral("BCF"), tag);
            // saison() uses the constant as the id of this event, so a different id would attach
            // its races to the wrong one.
            if (veranstaltung != grosse_veranstaltung)
                throw KovraDatabaseException(QStringLiteral("Die Saisondatenbank ist nicht leer"));
            grosses_rennen_fuellen(fueller, veranstaltung, tag, starter);
            if (umfang == Umfang::Saison)
                saison(fueller, tag);
        }
        ausfuehren(db, "COMMIT");
        // Runs after the commit, so that the planner's statistics can reflect the filled tables.
        ausfuehren(db, "PRAGMA optimize=0x10002");
        // Moves the write-ahead log into the main file and empties it, so that a copy of the main
        // file alone has the whole content, as auf_frischen_kopien() makes it.
        ausfuehren(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    } catch (...) {
        // Closing rolls back an open transaction. The file with its tables stays, so it has to be
        // removed before the same path can be used again.
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
    return zaehlen(path);
}

// Opens read-only, so counting cannot change the data. A file that cannot be opened gives a
// default Inhalt and no exception.
Saisondatenbank::Inhalt Saisondatenbank::zaehlen(const QString &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return {};
    }
    // The counts are passed by position, so their order must follow that of Inhalt. A full season
    // gives 30, 120, 10000, 24000 and 100000.
    const Inhalt inhalt{zahl(db, "SELECT count(*) FROM veranstaltungen"), zahl(db, "SELECT count(*) FROM wettkaempfe"),
                        zahl(db, "SELECT count(*) FROM wettkaempfer"), zahl(db, "SELECT count(*) FROM starter"),
                        zahl(db, "SELECT count(*) FROM zeiten")};
    sqlite3_close(db);
    return inhalt;
}
