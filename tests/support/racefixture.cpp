#include "support/racefixture.h"

#include "database/database.h"

namespace {

// Times are stamped from 10:00 in 1/10000 s, so a run of h hundredths ends h * 100 later.
constexpr qint64 startstempel = 36000000;

QVariant stempel(std::optional<int> hundertstel)
{
    return hundertstel ? QVariant(startstempel + qint64(*hundertstel) * 100) : QVariant();
}

QVariant oder_null(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

int neue_id(const QString &sql, const QVariantMap &params)
{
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
    m_naechste_startnummer = 1;
    return m_wettkampf_id;
}

int RaceFixture::klasse(const QString &altersklasse, const QString &kurz, const QString &geschlecht,
                        int startreihenfolge_a)
{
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
    const QVariant startnummer = l.startnummer.isValid() ? l.startnummer : QVariant(m_naechste_startnummer);
    if (startnummer.toInt() >= m_naechste_startnummer)
        m_naechste_startnummer = startnummer.toInt() + 1;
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

int RaceFixture::zeit(int starter_id, int lauf, const Zeit &z)
{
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

void RaceFixture::zeiten(int starter_id, const QString &laeufe)
{
    const QStringList runs = laeufe.split(QLatin1Char(','));
    for (qsizetype i = 0; i < runs.size(); ++i) {
        const QStringList teile = runs.at(i).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (teile.isEmpty() || teile.first() == QLatin1String("-"))
            continue;
        zeit(starter_id, int(i) + 1, teile.first(),
             teile.size() > 1 ? std::optional<int>(teile.at(1).toInt()) : std::nullopt);
    }
}
