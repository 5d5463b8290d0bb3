/*
 * Fills a fresh test database with an event, races, classes, starters and times through the
 * default connection. The constructor opens that connection and inserts the event; wettkampf()
 * then sets the current race, which klasse() and starter() write into, so it must come before
 * them. zeit() needs only a starter id and takes the race from that row. The counters for bibs,
 * classes and made-up names live in the fixture.
 */
#include "support/racefixture.h"

#include "database/database.h"
#include "database/timing_tables_guard.h"

namespace {

// Times are stamped from 10:00 in 1/10000 s, so a run of h hundredths ends h * 100 later.
constexpr qint64 startstempel = 36000000;

QVariant stempel(std::optional<int> hundertstel)
{
    // A time of 5000 hundredths gives 36000000 + 500000 = 36500000. Without a time the stamp is
    // NULL; a time of 0 is still a value and gives the start stamp itself.
    return hundertstel ? QVariant(startstempel + qint64(*hundertstel) * 100) : QVariant();
}

QVariant oder_null(const QString &text)
{
    // Empty text goes in as NULL, so a field left out of the struct is unset in the row and not an
    // empty string.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

int neue_id(const QString &sql, const QVariantMap &params)
{
    // The statement must be an INSERT without a RETURNING clause of its own. A null result turns
    // into 0 here.
    return KovraDatabase::select_one_field(sql + QStringLiteral(" RETURNING id"), params).toInt();
}

} // namespace

RaceFixture::RaceFixture(const QString &parent_folder)
    : m_db(true, parent_folder)
{
    m_db.open_default_connection();
    m_veranstaltung_id =
        neue_id(QStringLiteral("INSERT INTO veranstaltungen (bezeichnung, bezeichnung_kurz, ort, datum_von)"
                               " VALUES ('Vereinsmeisterschaft', 'VM', 'Tal', '2025-01-18')"),
                {});
}

QVariantMap RaceFixture::veranstaltung() const
{
    // Written out a second time, not read back from the database: a change to the event the
    // constructor inserts has to be repeated here.
    return {{QStringLiteral("bezeichnung"), QStringLiteral("Vereinsmeisterschaft")},
            {QStringLiteral("ort"), QStringLiteral("Tal")},
            {QStringLiteral("datum_von"), QStringLiteral("18.01.2025")}};
}

int RaceFixture::wettkampf(const Rennen &r)
{
    m_wettkampf_id =
        neue_id(QStringLiteral(
                    "INSERT INTO wettkaempfe (veranstaltungs_id, name, disziplin, laeufe, modus, modus_wertung, f_wert,"
                    " penalty, min_zuschlag, max_punkte, datum, startzeit, startzeit2, schiedsrichter, rennleiter,"
                    " trainer, zeitnehmer, strecke, streckendaten, meteo, kurssetzer, tore)"
                    " VALUES (:v, :name, :disziplin, :laeufe, :modus, :wertung, :f_wert, :penalty, :min, :max, :datum,"
                    " :startzeit, :startzeit2, :sr, :rl, :trainer, :zn, :strecke, :streckendaten, :meteo, :kurssetzer,"
                    " :tore)"),
                {{QStringLiteral(":v"), m_veranstaltung_id},
                 {QStringLiteral(":name"), r.name},
                 {QStringLiteral(":disziplin"), oder_null(r.disziplin)},
                 {QStringLiteral(":laeufe"), r.laeufe},
                 {QStringLiteral(":modus"), r.modus},
                 {QStringLiteral(":wertung"), r.modus_wertung},
                 {QStringLiteral(":f_wert"), r.f_wert},
                 {QStringLiteral(":penalty"), r.penalty},
                 {QStringLiteral(":min"), r.min_zuschlag},
                 {QStringLiteral(":max"), r.max_punkte},
                 {QStringLiteral(":datum"), oder_null(r.datum)},
                 {QStringLiteral(":startzeit"), oder_null(r.startzeit)},
                 {QStringLiteral(":startzeit2"), oder_null(r.startzeit2)},
                 {QStringLiteral(":sr"), oder_null(r.schiedsrichter)},
                 {QStringLiteral(":rl"), oder_null(r.rennleiter)},
                 {QStringLiteral(":trainer"), oder_null(r.trainer)},
                 {QStringLiteral(":zn"), oder_null(r.zeitnehmer)},
                 {QStringLiteral(":strecke"), oder_null(r.strecke)},
                 {QStringLiteral(":streckendaten"), oder_null(r.streckendaten)},
                 {QStringLiteral(":meteo"), oder_null(r.meteo)},
                 {QStringLiteral(":kurssetzer"), oder_null(r.kurssetzer)},
                 {QStringLiteral(":tore"), oder_null(r.tore)}});
    // Bibs start at 1 again for each race; the class and name counters run on across races.
    m_naechste_startnummer = 1;
    return m_wettkampf_id;
}

RaceFixture::Rennen RaceFixture::verbandsrennen_daten()
{
    // Fields not named here keep the struct's defaults, such as the date and an unset penalty. The
    // runs mix value types: the temperature is a text in run 1 and a number in run 2. The course
    // setters need the x delimiter, because their text holds a closing bracket followed by a
    // quote, which would end a plain raw string.
    return {
        .name = QStringLiteral("Vereinsabfahrt"),
        .disziplin = QStringLiteral("A"),
        .laeufe = 2,
        .modus = 2,
        .f_wert = 730,
        .min_zuschlag = 25,
        .startzeit = QStringLiteral("10:00"),
        .startzeit2 = QStringLiteral("12:30"),
        .schiedsrichter = QStringLiteral("Eva Maier"),
        .rennleiter = QStringLiteral("Max Huber (SC Beispiel)"),
        .trainer = QStringLiteral("Brunner"),
        .zeitnehmer = QStringLiteral("Zeitnahme Tal"),
        .strecke = QStringLiteral(R"({"1": "Kandahar", "2": "Kandahar"})"),
        .streckendaten = QStringLiteral(R"({"1": {"laenge": 1850, "homo": "DSV 12/34", "hoehe_start": 1620,)"
                                        R"( "hoehe_ziel": 1180}, "2": {"laenge": 1850.5, "homo": "DSV 12/34",)"
                                        R"( "hoehe_start": 1620, "hoehe_ziel": 1180}})"),
        .meteo = QStringLiteral(R"({"1": {"wetter": "sonnig", "schnee": "hart", "temp": "-3 / -1"},)"
                                R"( "2": {"wetter": "bewölkt", "schnee": "griffig", "temp": -2}})"),
        .kurssetzer = QStringLiteral(R"x({"1": "Karl Berg (SV Tal)", "2": "Susi Ried"})x"),
        .tore = QStringLiteral(R"({"1": {"tore": 45, "richtungsaenderungen": 43},)"
                               R"( "2": {"tore": 44, "richtungsaenderungen": 42}})"),
    };
}

int RaceFixture::verbandsrennen(const Rennen &rennen)
{
    const int race = wettkampf(rennen);
    // The fields the race builder leaves out.
    KovraDatabase::exec(QStringLiteral("UPDATE wettkaempfe SET code = 'D0815', punkteliste = :liste WHERE id = :id"),
                        {{QStringLiteral(":liste"), QStringLiteral("DSVA2503.txt,DSVSA2503.txt")},
                         {QStringLiteral(":id"), race}});
    // The organizer belongs to the event, so the fixture's other races share it from here on.
    KovraDatabase::exec(QStringLiteral("UPDATE veranstaltungen SET ausrichter = 'SC Tal' WHERE id = :id"),
                        {{QStringLiteral(":id"), m_veranstaltung_id}});
    return race;
}

int RaceFixture::klasse(const QString &altersklasse, const QString &kurz, const QString &geschlecht,
                        int startreihenfolge_a)
{
    // Counts up before use: the first class covers 202 to 203, the second 204 to 205, so the
    // ranges never overlap.
    const int nummer = ++m_klassen;
    return neue_id(QStringLiteral("INSERT INTO wettkampf_altersklassen (wettkampf_id, altersklasse, altersklasse_kurz,"
                                  " geschlecht, alter_von, alter_bis, startreihenfolge_a, active)"
                                  " VALUES (:w, :ak, :kurz, :g, :von, :bis, :sr, 1)"),
                   {{QStringLiteral(":w"), m_wettkampf_id},
                    {QStringLiteral(":ak"), altersklasse},
                    {QStringLiteral(":kurz"), kurz},
                    {QStringLiteral(":g"), geschlecht},
                    {QStringLiteral(":von"), 200 + 2 * nummer},
                    {QStringLiteral(":bis"), 201 + 2 * nummer},
                    {QStringLiteral(":sr"), startreihenfolge_a}});
}

int RaceFixture::starter(const Laeufer &l)
{
    // Only an unset variant takes the next number; a bib given by the caller goes in as it is.
    const QVariant startnummer = l.startnummer.isValid() ? l.startnummer : QVariant(m_naechste_startnummer);
    // With 3 as the next number, a given bib 7 moves it to 8, while a given 2 leaves it at 3.
    // Automatic bibs therefore don't collide with ones given earlier in the same race.
    if (startnummer.toInt() >= m_naechste_startnummer)
        m_naechste_startnummer = startnummer.toInt() + 1;
    // Counts unnamed runners only, so the number in the name can differ from the bib: after one
    // named runner with bib 1, the first unnamed one is "Läufer 1" with bib 2.
    const QString name = l.name.isEmpty() ? QStringLiteral("Läufer %1").arg(++m_laeufer) : l.name;
    const int wettkaempfer_id =
        neue_id(QStringLiteral(
                    "INSERT INTO wettkaempfer (veranstaltungs_id, name, vorname, geschlecht, jahrgang, verein, verband,"
                    " code) VALUES (:v, :name, :vorname, :g, :jg, :verein, :verband, :code)"),
                {{QStringLiteral(":v"), m_veranstaltung_id},
                 {QStringLiteral(":name"), name},
                 {QStringLiteral(":vorname"), l.vorname},
                 {QStringLiteral(":g"), l.geschlecht},
                 {QStringLiteral(":jg"), l.jahrgang},
                 {QStringLiteral(":verein"), l.verein},
                 {QStringLiteral(":verband"), l.verband},
                 {QStringLiteral(":code"), l.code}});
    return neue_id(QStringLiteral("INSERT INTO starter (wettkampf_id, wettkaempfer_id, wettkampf_altersklassen_id,"
                                  " startnummer, punkte) VALUES (:w, :wk, :ak, :stnr, :punkte)"),
                   {{QStringLiteral(":w"), m_wettkampf_id},
                    {QStringLiteral(":wk"), wettkaempfer_id},
                    {QStringLiteral(":ak"), l.klasse > 0 ? QVariant(l.klasse) : QVariant()},
                    {QStringLiteral(":stnr"), startnummer},
                    {QStringLiteral(":punkte"), l.punkte}});
}

// Selecting from the starter row supplies the race id, so times can still be added for a starter
// of an earlier race; an id that matches no starter inserts nothing. The start stamp is set even
// when no finish time is given, and intermediate times count from it as well.
int RaceFixture::zeit(int starter_id, int lauf, const Zeit &z)
{
    // Also on the window's connection once a window runs: the test's own rows.
    const TimingTablesGuard::SetUpRows set_up;
    // Explicit columns: the generated run and intermediate times follow from the stamps.
    return neue_id(
        QStringLiteral(
            "INSERT INTO zeiten (starter_id, wettkampf_id, lauf_nr, zeitstempel_start, zeitstempel_ziel, gueltig,"
            " kommentar, zeitstempel_zz1, zeitstempel_zz2, zeitstempel_zz3)"
            " SELECT id, wettkampf_id, :lauf, :start, :ziel, :gueltig, :kommentar, :zz1, :zz2, :zz3"
            " FROM starter WHERE id = :starter"),
        {{QStringLiteral(":starter"), starter_id},
         {QStringLiteral(":lauf"), lauf},
         {QStringLiteral(":start"), startstempel},
         {QStringLiteral(":ziel"), stempel(z.hundertstel)},
         {QStringLiteral(":gueltig"), z.gueltig},
         {QStringLiteral(":kommentar"), oder_null(z.kommentar)},
         {QStringLiteral(":zz1"), stempel(z.zwischenzeiten[0])},
         {QStringLiteral(":zz2"), stempel(z.zwischenzeiten[1])},
         {QStringLiteral(":zz3"), stempel(z.zwischenzeiten[2])}});
}

int RaceFixture::zeit(int starter_id, int lauf, const QString &gueltig, std::optional<int> hundertstel)
{
    return zeit(starter_id, lauf, Zeit{.gueltig = gueltig, .hundertstel = hundertstel});
}

// In "OK 5000, NiZ, -, DQ 4000" run 1 gets a finish 50.00 s after the start, run 2 a row without a
// finish, run 3 no row and run 4 a finish after 40.00 s.
void RaceFixture::zeiten(int starter_id, const QString &laeufe)
{
    const QStringList runs = laeufe.split(QLatin1Char(','));
    for (qsizetype i = 0; i < runs.size(); ++i) {
        // Skipping empty parts swallows the blank after a comma, so the state is the first part.
        const QStringList teile = runs.at(i).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // An empty entry counts as a dash. The index still advances, so later entries keep their
        // run number.
        if (teile.isEmpty() || teile.first() == QLatin1String("-"))
            continue;
        zeit(starter_id, int(i) + 1, teile.first(),
             teile.size() > 1 ? std::optional<int>(teile.at(1).toInt()) : std::nullopt);
    }
}
