// Result rows: the statement's rows turned into display-ready rows with ranks, run texts, time
// behind and association ranks.

#include "results/ergebnisse.h"

#include "core/constants.h"
#include "core/exceptions.h"
#include "database/database.h"

#include <QtDebug>

#include <charconv>

namespace {

using ModusKlasse = Ergebnisse::ModusKlasse;
using ModusVerband = Ergebnisse::ModusVerband;

const QString keine = QStringLiteral("");

bool ist_zahl(const QVariant &value)
{
    return !value.toString().isEmpty();
}

// Which statement columns group a list, measure the time behind and rank it.
struct Gruppierung
{
    QString spalte; // empty: one group for all
    QString diff;
    QString rang;
};

Gruppierung gruppierung(ModusKlasse ak_modus, bool team)
{
    if (team)
        return {QStringLiteral("verband"), QStringLiteral("diff_gesamt"), QStringLiteral("rang_gesamt")};
    switch (ak_modus) {
    case ModusKlasse::NachGeschlecht:
        return {QStringLiteral("geschlecht"), QStringLiteral("diff_mw"), QStringLiteral("rang_mw")};
    case ModusKlasse::AlleZusammen:
        return {QString(), QStringLiteral("diff_gesamt"), QStringLiteral("rang_gesamt")};
    case ModusKlasse::NachStartreihenfolge:
        return {QStringLiteral("ak_order"), QStringLiteral("diff_ak"), QStringLiteral("rang_ak")};
    case ModusKlasse::NachAltersklasse:
        break;
    }
    return {QStringLiteral("altersklasse"), QStringLiteral("diff_ak"), QStringLiteral("rang_ak")};
}

// The running association rank of one group: runners sharing a rank share the association
// rank, the next one is skipped (1, 1, 3).
class Verbandsrang
{
public:
    void neue_gruppe()
    {
        m_zaehler = 1;
        m_letzter_rang.reset();
    }

    int naechster(int rang)
    {
        if (m_letzter_rang != rang)
            m_letzter_verbandsrang = m_zaehler;
        m_letzter_rang = rang;
        ++m_zaehler;
        return m_letzter_verbandsrang;
    }

private:
    int m_zaehler = 1;
    std::optional<int> m_letzter_rang;
    int m_letzter_verbandsrang = 0;
};

class Zeilenbau
{
public:
    Zeilenbau(const Ergebnisse::Auswahl &auswahl, const std::optional<Ergebnisse::PenaltyZeiten> &penalty_zeiten,
              bool team)
        : m_auswahl(auswahl), m_penalty_zeiten(penalty_zeiten), m_team(team),
          m_gruppierung(gruppierung(auswahl.ak_modus, team))
    {
        if (!team && auswahl.ak_modus == ModusKlasse::NachStartreihenfolge)
            m_gruppen_namen = KovraDatabase::fetch_altersklassen_gruppen(auswahl.wettkampf_id);
    }

    OrderedRecord zeile(const QVariantMap &r)
    {
        const QString geschlecht = r.value(QStringLiteral("geschlecht")).toString();
        if (!m_gruppierung.spalte.isEmpty()) {
            const QString gruppe = r.value(m_gruppierung.spalte).toString();
            if (gruppe != m_vorherige_gruppe) {
                m_verbandsrang.neue_gruppe();
                m_sieger_mit_penalty = false;
                for (int n = 1; n <= m_auswahl.lauf; ++n)
                    m_sieger_mit_penalty = m_sieger_mit_penalty || ist_penaltyzeit(r, n, geschlecht);
            }
            m_vorherige_gruppe = gruppe;
        }

        QStringList zeiten;
        QStringList kommentare;
        for (int n = 1; n <= 4; ++n) {
            if (n > m_auswahl.lauf) {
                zeiten.append(keine);
                kommentare.append(keine);
                continue;
            }
            const QVariant zeit = r.value(QStringLiteral("zeit_%1").arg(n));
            if (ist_penaltyzeit(r, n, geschlecht))
                zeiten.append(QLatin1Char('*') + format(zeit));
            else if (zustand(r, n) == Kovra::RunnerState::OK)
                zeiten.append(format(zeit));
            else
                zeiten.append(zustand(r, n));
            kommentare.append(r.value(QStringLiteral("kommentar_%1").arg(n)).toString());
        }

        QString diff;
        if (ist_penaltyzeit(r, 1, geschlecht)) {
            diff = QStringLiteral("Penalty");
        } else {
            const QVariant rueckstand = r.value(m_gruppierung.diff);
            if (ist_zahl(rueckstand) && rueckstand.toLongLong() != 0)
                diff = QLatin1Char('+') + format(rueckstand);
            if (m_sieger_mit_penalty)
                diff = QStringLiteral("N/A");
        }

        QString gesamt;
        bool klassiert = false;
        if (m_auswahl.lauf == 1) {
            gesamt = zeiten.at(0);
            const QVariant zeit = r.value(QStringLiteral("zeit_1"));
            klassiert = zustand(r, 1) == Kovra::RunnerState::OK
                        || (m_penalty_zeiten && ist_zahl(zeit) && zeit.toLongLong() > 0);
        } else {
            const std::optional<qint64> summe = gesamtzeit(r);
            klassiert = summe && *summe > 0;
            gesamt = klassiert ? format(*summe) : erster_ausfall(r);
        }

        QVariant rang = keine;
        QVariant rang_verband = keine;
        if (klassiert) {
            rang = r.value(m_gruppierung.rang).toInt();
            const QString verband = r.value(QStringLiteral("verband")).toString();
            if (m_team || (m_auswahl.verband && verband.compare(*m_auswahl.verband, Qt::CaseInsensitive) == 0))
                rang_verband = m_verbandsrang.naechster(rang.toInt());
        }

        OrderedRecord zeile;
        zeile.insert(QStringLiteral("ak"), klassenname(r));
        zeile.insert(QStringLiteral("ak_kurz"), r.value(QStringLiteral("altersklasse_kurz")).toString());
        zeile.insert(QStringLiteral("rang"), rang);
        zeile.insert(QStringLiteral("rang_verband"), rang_verband);
        for (int n = 1; n <= 4; ++n)
            zeile.insert(QStringLiteral("zeit_%1").arg(n), zeiten.at(n - 1));
        for (int n = 1; n <= 4; ++n)
            zeile.insert(QStringLiteral("kommentar_%1").arg(n), kommentare.at(n - 1));
        zeile.insert(QStringLiteral("gesamt"), gesamt);
        zeile.insert(QStringLiteral("startnummer"), r.value(QStringLiteral("startnummer")));
        zeile.insert(QStringLiteral("name"), r.value(QStringLiteral("complete_name")).toString());
        zeile.insert(QStringLiteral("jahrgang"), r.value(QStringLiteral("jahrgang")));
        zeile.insert(QStringLiteral("geschlecht"), geschlecht);
        zeile.insert(QStringLiteral("verein"), r.value(QStringLiteral("verein")).toString());
        zeile.insert(QStringLiteral("verband"), r.value(QStringLiteral("verband")).toString());
        zeile.insert(QStringLiteral("gestartet"), r.value(QStringLiteral("gestartet")).toInt());
        zeile.insert(QStringLiteral("diff"), diff);
        zeile.insert(QStringLiteral("rennpunkte"), r.value(QStringLiteral("rennpunkte")));
        zeile.insert(QStringLiteral("listenpunkte"), r.value(QStringLiteral("listenpunkte")));
        zeile.insert(QStringLiteral("klasse"), klasse(r));
        zeile.insert(QStringLiteral("code"), r.value(QStringLiteral("code")).toString());
        zeile.insert(QStringLiteral("teamzeit"), m_team ? format(r.value(QStringLiteral("summe_top_zeiten"))) : keine);
        if (m_auswahl.zwischenzeiten)
            for (int n = 1; n <= m_auswahl.lauf; ++n)
                for (int k = 1; k <= 3; ++k) {
                    const QString key = QStringLiteral("zeit_%1_zwischenzeit_%2").arg(n).arg(k);
                    zeile.insert(key, format(r.value(key)));
                }
        return zeile;
    }

private:
    QString format(const QVariant &hundertstel) const
    {
        return KovraDatabase::time_from_splitseconds(hundertstel, QStringLiteral("centi"), m_auswahl.zeitformat);
    }

    static QString zustand(const QVariantMap &r, int n)
    {
        return r.value(QStringLiteral("zeit_%1_gueltig").arg(n)).toString();
    }

    // Whether run n counts exactly the penalty time of the runner's gender.
    bool ist_penaltyzeit(const QVariantMap &r, int n, const QString &geschlecht) const
    {
        if (!m_penalty_zeiten)
            return false;
        const QVariant zeit = r.value(QStringLiteral("zeit_%1").arg(n));
        const std::optional<int> penalty = m_penalty_zeiten->value(n).fuer(geschlecht);
        return penalty && ist_zahl(zeit) && zeit.toLongLong() == *penalty;
    }

    std::optional<qint64> gesamtzeit(const QVariantMap &r) const
    {
        if (!m_penalty_zeiten) {
            const QVariant summe = r.value(QStringLiteral("zeit_gesamt"));
            return ist_zahl(summe) ? std::optional<qint64>(summe.toLongLong()) : std::nullopt;
        }
        qint64 summe = 0;
        for (int n = 1; n <= m_auswahl.lauf; ++n) {
            const QVariant zeit = r.value(QStringLiteral("zeit_%1").arg(n));
            if (!ist_zahl(zeit) || zeit.toLongLong() <= 0)
                return std::nullopt;
            summe += zeit.toLongLong();
        }
        return summe;
    }

    // The state of the first run that is not "OK" with its run number ("NaS2").
    QString erster_ausfall(const QVariantMap &r) const
    {
        for (int n = 1; n <= m_auswahl.lauf; ++n)
            if (zustand(r, n) != Kovra::RunnerState::OK)
                return zustand(r, n) + QString::number(n);
        return keine;
    }

    QString klassenname(const QVariantMap &r) const
    {
        if (m_team || m_auswahl.ak_modus != ModusKlasse::NachStartreihenfolge)
            return r.value(QStringLiteral("altersklasse")).toString();
        const QVariant position = r.value(QStringLiteral("ak_order"));
        return ist_zahl(position) ? m_gruppen_namen.value(position.toInt()) : keine;
    }

    QVariant klasse(const QVariantMap &r) const
    {
        if (m_gruppierung.spalte.isEmpty())
            return keine;
        const QVariant wert = r.value(m_gruppierung.spalte);
        if (m_gruppierung.spalte == QLatin1String("ak_order"))
            return ist_zahl(wert) ? QVariant(wert.toInt()) : QVariant(keine);
        return wert.toString();
    }

    const Ergebnisse::Auswahl &m_auswahl;
    const std::optional<Ergebnisse::PenaltyZeiten> &m_penalty_zeiten;
    const bool m_team;
    const Gruppierung m_gruppierung;
    QMap<int, QString> m_gruppen_namen;
    QString m_vorherige_gruppe;
    bool m_sieger_mit_penalty = false;
    Verbandsrang m_verbandsrang;
};

} // namespace

QList<OrderedRecord> Ergebnisse::ergebnisliste(const Auswahl &auswahl)
{
    const bool team = auswahl.verband_modus == ModusVerband::Teamwertung;
    const ModusKlasse ak_modus = team ? ModusKlasse::AlleZusammen : auswahl.ak_modus;
    std::optional<PenaltyZeiten> penalty_zeiten;
    if (auswahl.wertungsmodus == ModusGesamtzeit::Penalty) {
        if (auswahl.verband_modus == ModusVerband::NurEinVerband) {
            qInfo() << "Keine Penalty-Ergebnisliste, wenn Ergebnis auf einen Verband eingeschränkt";
            return {};
        }
        if (ak_modus == ModusKlasse::AlleZusammen) {
            qInfo() << "Keine Penalty-Ergebnisliste, wenn Ergebnis ohne Geschlechtertrennung";
            return {};
        }
        const QVariant prozent = auswahl.penalty_prozent.isNull()
                                     ? penalty_prozent(KovraDatabase::select_one_field(
                                           QStringLiteral("SELECT penalty FROM wettkaempfe WHERE id = :id"),
                                           {{QStringLiteral(":id"), auswahl.wettkampf_id}}))
                                     : auswahl.penalty_prozent;
        penalty_zeiten = get_penalty_zeiten(auswahl.wettkampf_id, prozent);
    }

    const bool verband_filter = auswahl.verband_modus == ModusVerband::NurEinVerband && auswahl.verband;
    QString sql = sql_ergebnisliste(auswahl.lauf, ak_modus, verband_filter, auswahl.f_wert, auswahl.wertungsmodus,
                                    auswahl.zwischenzeiten, penalty_zeiten);
    if (team)
        sql = sql_ergebnisliste_teamwertung(sql, auswahl.team_size);
    QVariantMap params{{QStringLiteral(":wettkampf_id"), auswahl.wettkampf_id}};
    if (verband_filter)
        params.insert(QStringLiteral(":verband"), auswahl.verband->isNull() ? keine : *auswahl.verband);

    Ergebnisse::Auswahl gewaehlt = auswahl;
    gewaehlt.ak_modus = ak_modus;
    Zeilenbau zeilenbau(gewaehlt, penalty_zeiten, team);
    QList<OrderedRecord> zeilen;
    const QVariantList rows = KovraDatabase::select(sql, params, KovraDatabase::ReturnType::Dict).value_or(QVariantList());
    zeilen.reserve(rows.size());
    for (const QVariant &row : rows)
        zeilen.append(zeilenbau.zeile(row.toMap()));
    return zeilen;
}

QString Ergebnisse::dezimalzahl(const QVariant &value, int stellen)
{
    const QString text = value.toString();
    if (text.isEmpty())
        return keine;
    bool ok = false;
    const double zahl = value.toDouble(&ok);
    if (!ok)
        return text;
    // std::to_chars rounds the exact binary value, exact halves to even, whatever the locale.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, zahl, std::chars_format::fixed, stellen);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}
