// Result rows: the statement's rows turned into display-ready rows with ranks, run texts, time
// behind and association ranks.

#include "results/ergebnisse.h"

#include "core/constants.h"
#include "database/collation.h"
#include "database/database.h"

#include <QtDebug>

#include <algorithm>
#include <array>
#include <charconv>
#include <numeric>

namespace {

using ModusKlasse = Ergebnisse::ModusKlasse;
using ModusVerband = Ergebnisse::ModusVerband;

// An empty string that is not null, so a cell without a value still holds a text.
const QString keine = QStringLiteral("");

// Null, invalid and "" count as no value, while 0 counts as one. The text is not parsed: a value
// of letters passes as well and would read as 0 in toLongLong().
bool ist_zahl(const QVariant &value)
{
    return !value.toString().isEmpty();
}

// Hundredths as a number with two decimals and a decimal point ("3.36"), "" for none.
QString hundertstel_text(const QVariant &hundertstel)
{
    if (!ist_zahl(hundertstel))
        return keine;
    // 336 splits into 3 and 36 and gives "3.36"; the padding to two digits keeps 305 from becoming
    // "3.5" instead of "3.05".
    const qint64 wert = hundertstel.toLongLong();
    return QStringLiteral("%1.%2").arg(wert / 100).arg(wert % 100, 2, 10, QLatin1Char('0'));
}

// Which statement columns group a list, measure the time behind and rank it.
struct Gruppierung
{
    QString spalte; // empty: one group for all
    QString diff;
    QString rang;
};

// The names returned here are looked up in the table by Spalten, so they must be column names of
// the statement.
Gruppierung gruppierung(ModusKlasse ak_modus, bool team)
{
    // The team list is decided before the mode: it groups by association although anweisung() sets
    // its mode to AlleZusammen.
    if (team)
        return {QStringLiteral("verband"), QStringLiteral("diff_gesamt"), QStringLiteral("rang_gesamt")};
    switch (ak_modus) {
    case ModusKlasse::NachGeschlecht:
        return {QStringLiteral("geschlecht"), QStringLiteral("diff_mw"), QStringLiteral("rang_mw")};
    case ModusKlasse::AlleZusammen:
        return {QString(), QStringLiteral("diff_gesamt"), QStringLiteral("rang_gesamt")};
    // Start order groups and age classes share the same difference and rank columns; they differ
    // in the column that separates the groups.
    case ModusKlasse::NachStartreihenfolge:
        return {QStringLiteral("ak_order"), QStringLiteral("diff_ak"), QStringLiteral("rang_ak")};
    // Leaves the switch for the return below, which also gives the function a result after the
    // switch for a value outside the enum.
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
    // Has to be called before the first runner of a new group. Forgetting the last rank matters as
    // much as the counter: otherwise a runner with rank 1 right after another group's rank 1 would
    // be taken as tied with it.
    void neue_gruppe()
    {
        m_zaehler = 1;
        m_letzter_rang.reset();
    }

    // Expects the ranks of one group in list order, since a tie is recognised by the previous call
    // alone. Ranks 4, 4, 9 give 1, 1, 3: the second 4 repeats the stored 1 while the counter moves
    // on to 3, which the 9 then takes.
    int naechster(int rang)
    {
        // An empty optional is unequal to any number, so the first runner of a group takes the
        // counter's value.
        if (m_letzter_rang != rang)
            m_letzter_verbandsrang = m_zaehler;
        m_letzter_rang = rang;
        // Counts tied runners too; this is what leaves the gap after a tie.
        ++m_zaehler;
        return m_letzter_verbandsrang;
    }

private:
    int m_zaehler = 1;
    std::optional<int> m_letzter_rang;
    int m_letzter_verbandsrang = 0;
};

// Serves both as column name of the statement and as key of the result row, for example
// "zeit_2_zwischenzeit_3", so a change here affects both sides.
QString zwischenzeit_schluessel(int lauf, int kanal)
{
    return QStringLiteral("zeit_%1_zwischenzeit_%2").arg(lauf).arg(kanal);
}

// The keys of a result row, in row order.
QStringList schluessel(int lauf, bool zwischenzeiten)
{
    // Keys and values are matched by position alone: Zeilenbau::zeile() appends its values in
    // exactly this order, and a key added, moved or removed here needs the same change there.
    QStringList keys{QStringLiteral("ak"), QStringLiteral("ak_kurz"), QStringLiteral("rang"),
                     QStringLiteral("rang_verband")};
    // The run keys do not depend on the number of runs in the list; zeile() fills four times and
    // then four comments against them and leaves the runs beyond `lauf` empty.
    keys << Kovra::je_lauf(QStringLiteral("zeit_%1")) << Kovra::je_lauf(QStringLiteral("kommentar_%1"));
    keys << QStringList{QStringLiteral("gesamt"),       QStringLiteral("startnummer"),  QStringLiteral("name"),
                        QStringLiteral("jahrgang"),     QStringLiteral("geschlecht"),   QStringLiteral("verein"),
                        QStringLiteral("verband"),      QStringLiteral("gestartet"),    QStringLiteral("diff"),
                        QStringLiteral("rennpunkte"),   QStringLiteral("listenpunkte"), QStringLiteral("klasse"),
                        QStringLiteral("code"),         QStringLiteral("teamzeit"),
                        QStringLiteral("rennpunkte_gerundet")};
    // Split times come last and only for the runs the list covers, so they lengthen the row
    // without shifting the keys before them.
    if (zwischenzeiten)
        for (int n = 1; n <= lauf; ++n)
            for (int k = 1; k <= Kovra::ZWISCHENZEITEN_JE_LAUF; ++k)
                keys.append(zwischenzeit_schluessel(n, k));
    return keys;
}

// The positions of the statement's columns, looked up once per list.
struct Spalten
{
    Spalten(const KovraDatabase::Table &table, const Gruppierung &gruppierung)
    {
        const auto at = [&table](const QString &name) { return table.column(name); };
        // -1 here means that the list has one single group; zeile() and klasse() test for it
        // before they read the column.
        gruppe = gruppierung.spalte.isEmpty() ? -1 : at(gruppierung.spalte);
        diff = at(gruppierung.diff);
        rang = at(gruppierung.rang);
        // Runs are numbered from 1 and the arrays from 0. All possible runs are looked up,
        // whatever number the list covers.
        for (int n = 1; n <= Kovra::MAX_LAEUFE; ++n) {
            zeit[n - 1] = at(QStringLiteral("zeit_%1").arg(n));
            // Despite its name the column is read as a state text, such as "NaS", and compared
            // with RunnerState::OK.
            zustand[n - 1] = at(QStringLiteral("zeit_%1_gueltig").arg(n));
            kommentar[n - 1] = at(QStringLiteral("kommentar_%1").arg(n));
            for (int k = 1; k <= Kovra::ZWISCHENZEITEN_JE_LAUF; ++k)
                zwischenzeit[n - 1][k - 1] = at(zwischenzeit_schluessel(n, k));
        }
        altersklasse = at(QStringLiteral("altersklasse"));
        altersklasse_kurz = at(QStringLiteral("altersklasse_kurz"));
        ak_order = at(QStringLiteral("ak_order"));
        startnummer = at(QStringLiteral("startnummer"));
        name = at(QStringLiteral("complete_name"));
        jahrgang = at(QStringLiteral("jahrgang"));
        geschlecht = at(QStringLiteral("geschlecht"));
        verein = at(QStringLiteral("verein"));
        verband = at(QStringLiteral("verband"));
        gestartet = at(QStringLiteral("gestartet"));
        rennpunkte = at(QStringLiteral("rennpunkte"));
        // Hundredths of a point; they fill the row's key rennpunkte_gerundet as a text with two
        // decimals, next to the unrounded rennpunkte.
        rennpunkte_hundertstel = at(QStringLiteral("rennpunkte_hundertstel"));
        listenpunkte = at(QStringLiteral("listenpunkte"));
        code = at(QStringLiteral("code"));
        zeit_gesamt = at(QStringLiteral("zeit_gesamt"));
        summe_top_zeiten = at(QStringLiteral("summe_top_zeiten"));
    }

    // -1 for a column the statement does not have (a missing value reads as none).
    int gruppe;
    int diff;
    int rang;
    std::array<int, Kovra::MAX_LAEUFE> zeit;
    std::array<int, Kovra::MAX_LAEUFE> zustand;
    std::array<int, Kovra::MAX_LAEUFE> kommentar;
    std::array<std::array<int, Kovra::ZWISCHENZEITEN_JE_LAUF>, Kovra::MAX_LAEUFE> zwischenzeit;
    int altersklasse;
    int altersklasse_kurz;
    int ak_order;
    int startnummer;
    int name;
    int jahrgang;
    int geschlecht;
    int verein;
    int verband;
    int gestartet;
    int rennpunkte;
    int rennpunkte_hundertstel;
    int listenpunkte;
    int code;
    int zeit_gesamt;
    int summe_top_zeiten;
};

// Turns statement rows into result rows one at a time and carries state from row to row: the group
// seen last, whether its first runner has a penalty time, and the running association rank. Rows
// must therefore arrive group by group and by rank within a group, and each list needs an object
// of its own.
class Zeilenbau
{
public:
    Zeilenbau(const Ergebnisse::Auswahl &auswahl, const std::optional<Ergebnisse::PenaltyZeiten> &penalty_zeiten,
              bool team, const KovraDatabase::Table &table)
        : m_auswahl(auswahl), m_penalty_zeiten(penalty_zeiten), m_team(team),
          m_spalten(table, gruppierung(auswahl.ak_modus, team)),
          m_schluessel(schluessel(auswahl.lauf, auswahl.zwischenzeiten))
    {
        // The group names take a separate database call, so they are fetched just for the mode in
        // which klassenname() uses them.
        if (!team && auswahl.ak_modus == ModusKlasse::NachStartreihenfolge)
            m_gruppen_namen = KovraDatabase::fetch_altersklassen_gruppen(auswahl.wettkampf_id);
    }

    // Works in a fixed order: the group state is updated first, then the run texts, the time
    // behind, the total and the ranks are derived, and at the end the values are lined up with the
    // keys. A runner without a valid result keeps its row, with empty ranks and a state text as
    // total.
    OrderedRecord zeile(const QVariantList &r)
    {
        const QString geschlecht = r.value(m_spalten.geschlecht).toString();
        // Without a grouping column the block is skipped, and the association rank runs on through
        // the entire list.
        if (m_spalten.gruppe >= 0) {
            const QString gruppe = r.value(m_spalten.gruppe).toString();
            if (gruppe != m_vorherige_gruppe) {
                m_verbandsrang.neue_gruppe();
                // The first row of a group stands for its winner. If one of the winner's runs
                // counts the penalty time, the times behind of the group have no real reference
                // and show "N/A" further down.
                m_sieger_mit_penalty = false;
                for (int n = 1; n <= m_auswahl.lauf; ++n)
                    m_sieger_mit_penalty = m_sieger_mit_penalty || ist_penaltyzeit(r, n, geschlecht);
            }
            m_vorherige_gruppe = gruppe;
        }

        // Four entries each, to match the four time keys and four comment keys; runs the list does
        // not cover stay empty. `lauf` must not exceed the four places.
        QStringList zeiten(4, keine);
        QStringList kommentare(4, keine);
        for (int n = 1; n <= m_auswahl.lauf; ++n) {
            const QVariant zeit = r.value(m_spalten.zeit[n - 1]);
            // Tested before the state, because a penalty time is shown with its star even when the
            // state of the run is not "OK".
            if (ist_penaltyzeit(r, n, geschlecht))
                zeiten[n - 1] = QLatin1Char('*') + format(zeit);
            else if (zustand(r, n) == Kovra::RunnerState::OK)
                zeiten[n - 1] = format(zeit);
            else
                zeiten[n - 1] = zustand(r, n);
            kommentare[n - 1] = r.value(m_spalten.kommentar[n - 1]).toString();
        }

        QString diff;
        // The penalty time in run 1 takes precedence over both a time behind and the "N/A" of the
        // group.
        if (ist_penaltyzeit(r, 1, geschlecht)) {
            diff = QStringLiteral("Penalty");
        } else {
            const QVariant rueckstand = r.value(m_spalten.diff);
            // A difference of 0, as for the winner and those tied with the winner, leaves the text
            // empty instead of showing a plus sign with zero.
            if (ist_zahl(rueckstand) && rueckstand.toLongLong() != 0)
                diff = QLatin1Char('+') + format(rueckstand);
            // Comes after the difference so that it replaces a text already set.
            if (m_sieger_mit_penalty)
                diff = QStringLiteral("N/A");
        }

        QString gesamt;
        bool klassiert = false;
        // With one run the total repeats the run's text, star or state included, so a failure
        // reads "NaS" without the run digit that erster_ausfall() adds for several runs.
        if (m_auswahl.lauf == 1) {
            gesamt = zeiten.at(0);
            const QVariant zeit = r.value(m_spalten.zeit[0]);
            // In a penalty list a positive time is enough for a rank, as runners whose state is
            // not "OK" can carry the penalty time.
            klassiert = zustand(r, 1) == Kovra::RunnerState::OK
                        || (m_penalty_zeiten && ist_zahl(zeit) && zeit.toLongLong() > 0);
        } else {
            const std::optional<qint64> summe = gesamtzeit(r);
            // A total of 0 is treated like a missing one: no rank, and the first failed run as
            // text.
            klassiert = summe && *summe > 0;
            gesamt = klassiert ? format(*summe) : erster_ausfall(r);
        }

        const QString verband = r.value(m_spalten.verband).toString();
        // A QVariant, since the cell holds either a number or the empty text.
        QVariant rang = keine;
        QVariant rang_verband = keine;
        if (klassiert) {
            rang = r.value(m_spalten.rang).toInt();
            // Only classified runners reach this point, so the others do not use up an association
            // rank. In a team list the group is the association itself and each classified row
            // counts; otherwise just the rows of the chosen association do, compared without
            // regard to case.
            if (m_team || (m_auswahl.verband && verband.compare(*m_auswahl.verband, Qt::CaseInsensitive) == 0))
                rang_verband = m_verbandsrang.naechster(rang.toInt());
        }

        // The order must follow schluessel() position by position; a value in the wrong place
        // would appear under another key without an error here.
        QVariantList werte;
        werte.reserve(m_schluessel.size());
        werte << klassenname(r) << r.value(m_spalten.altersklasse_kurz).toString() << rang << rang_verband;
        for (const QString &zeit : zeiten)
            werte << zeit;
        for (const QString &kommentar : kommentare)
            werte << kommentar;
        werte << gesamt << r.value(m_spalten.startnummer) << r.value(m_spalten.name).toString()
              << r.value(m_spalten.jahrgang) << geschlecht << r.value(m_spalten.verein).toString() << verband
              << r.value(m_spalten.gestartet).toInt() << diff << r.value(m_spalten.rennpunkte)
              << r.value(m_spalten.listenpunkte) << klasse(r) << r.value(m_spalten.code).toString()
              << (m_team ? format(r.value(m_spalten.summe_top_zeiten)) : keine)
              << hundertstel_text(r.value(m_spalten.rennpunkte_hundertstel));
        // Must run under the same condition and over the same runs and channels as the loops in
        // schluessel(), or keys and values would differ in number.
        if (m_auswahl.zwischenzeiten)
            for (int n = 1; n <= m_auswahl.lauf; ++n)
                for (int k = 1; k <= 3; ++k)
                    werte << format(r.value(m_spalten.zwischenzeit[n - 1][k - 1]));
        // Every row shares the one key list.
        return OrderedRecord(m_schluessel, std::move(werte));
    }

private:
    // Times stay in hundredths for all comparisons and sums; the chosen display format is applied
    // just here.
    QString format(const QVariant &hundertstel) const
    {
        return KovraDatabase::time_from_splitseconds(hundertstel, QStringLiteral("centi"), m_auswahl.zeitformat);
    }

    QString zustand(const QVariantList &r, int n) const { return r.value(m_spalten.zustand[n - 1]).toString(); }

    // Whether run n counts exactly the penalty time of the runner's gender.
    bool ist_penaltyzeit(const QVariantList &r, int n, const QString &geschlecht) const
    {
        // Outside penalty mode there are no penalty times, so no run gets a star and no group an
        // "N/A".
        if (!m_penalty_zeiten)
            return false;
        // The match is by value: with a penalty time of 6512 hundredths, a run of 6512 counts as
        // penalty and one of 6511 does not.
        const QVariant zeit = r.value(m_spalten.zeit[n - 1]);
        const std::optional<int> penalty = m_penalty_zeiten->value(n).fuer(geschlecht);
        // Without a valid time of the gender there is no penalty time (0) to count.
        return penalty && *penalty > 0 && ist_zahl(zeit) && zeit.toLongLong() == *penalty;
    }

    // Outside penalty mode the statement's own sum is taken. In penalty mode the runs are added up
    // here, and each one must have a positive time: 6000 and 6150 give 12150, while 6000 and an
    // empty second run give no total.
    std::optional<qint64> gesamtzeit(const QVariantList &r) const
    {
        if (!m_penalty_zeiten) {
            const QVariant summe = r.value(m_spalten.zeit_gesamt);
            return ist_zahl(summe) ? std::optional<qint64>(summe.toLongLong()) : std::nullopt;
        }
        qint64 summe = 0;
        for (int n = 1; n <= m_auswahl.lauf; ++n) {
            const QVariant zeit = r.value(m_spalten.zeit[n - 1]);
            if (!ist_zahl(zeit) || zeit.toLongLong() <= 0)
                return std::nullopt;
            summe += zeit.toLongLong();
        }
        return summe;
    }

    // The state of the first run that is not "OK" with its run number ("NaS2").
    QString erster_ausfall(const QVariantList &r) const
    {
        for (int n = 1; n <= m_auswahl.lauf; ++n)
            if (zustand(r, n) != Kovra::RunnerState::OK)
                return zustand(r, n) + QString::number(n);
        // Reached when each run is "OK" and yet there is no positive total; the total then stays
        // empty.
        return keine;
    }

    QString klassenname(const QVariantList &r) const
    {
        if (m_team || m_auswahl.ak_modus != ModusKlasse::NachStartreihenfolge)
            return r.value(m_spalten.altersklasse).toString();
        // The group's position is the key into the names fetched by the constructor; a position
        // without a name gives an empty text.
        const QVariant position = r.value(m_spalten.ak_order);
        return ist_zahl(position) ? m_gruppen_namen.value(position.toInt()) : keine;
    }

    // The value of the grouping column, so rows of the same group carry the same class; empty when
    // the list is not grouped.
    QVariant klasse(const QVariantList &r) const
    {
        if (m_spalten.gruppe < 0)
            return keine;
        const QVariant wert = r.value(m_spalten.gruppe);
        // Comparing the column positions tells whether the list is grouped by start order; that
        // group is passed on as a number, the others as text.
        if (m_spalten.gruppe == m_spalten.ak_order)
            return ist_zahl(wert) ? QVariant(wert.toInt()) : QVariant(keine);
        return wert.toString();
    }

    // Held by reference, as are the penalty times: the Anweisung they belong to must outlive this
    // object.
    const Ergebnisse::Auswahl &m_auswahl;
    const std::optional<Ergebnisse::PenaltyZeiten> &m_penalty_zeiten;
    const bool m_team;
    const Spalten m_spalten;
    const QStringList m_schluessel;
    QMap<int, QString> m_gruppen_namen;
    QString m_vorherige_gruppe;
    bool m_sieger_mit_penalty = false;
    Verbandsrang m_verbandsrang;
};

// A list's statement with what its rows are built from.
struct Anweisung
{
    Ergebnisse::Auswahl auswahl; // grouped as the statement groups: a team list all together
    bool team = false;
    // Says whether the statement filters by association; the parameter :verband is bound under the
    // same condition.
    bool verband_filter = false;
    std::optional<Ergebnisse::PenaltyZeiten> penalty_zeiten;
    QString sql;
    QVariantMap params;
};

// Nothing for a choice that gives no list.
std::optional<Anweisung> anweisung(const Ergebnisse::Auswahl &auswahl)
{
    Anweisung a;
    // Works on a copy, because the mode of a team list is changed below and the row builder must
    // see the changed one.
    a.auswahl = auswahl;
    a.team = auswahl.verband_modus == ModusVerband::Teamwertung;
    if (a.team)
        a.auswahl.ak_modus = ModusKlasse::AlleZusammen;
    if (auswahl.wertungsmodus == Ergebnisse::ModusGesamtzeit::Penalty) {
        if (auswahl.verband_modus == ModusVerband::NurEinVerband) {
            qInfo() << "Keine Penalty-Ergebnisliste, wenn Ergebnis auf einen Verband eingeschränkt";
            return std::nullopt;
        }
        // Also turns away team lists, whose mode has just been set to AlleZusammen.
        if (a.auswahl.ak_modus == ModusKlasse::AlleZusammen) {
            qInfo() << "Keine Penalty-Ergebnisliste, wenn Ergebnis ohne Geschlechtertrennung";
            return std::nullopt;
        }
        // A percentage given with the choice wins; the race's stored one is read when the choice
        // leaves it null.
        const QVariant prozent = auswahl.penalty_prozent.isNull()
                                     ? Ergebnisse::penalty_prozent(KovraDatabase::select_one_field(
                                           QStringLiteral("SELECT penalty FROM wettkaempfe WHERE id = :id"),
                                           {{QStringLiteral(":id"), auswahl.wettkampf_id}}))
                                     : auswahl.penalty_prozent;
        a.penalty_zeiten = Ergebnisse::get_penalty_zeiten(auswahl.wettkampf_id, prozent);
    }

    // With the one-association mode but no association given, the list is read unfiltered.
    a.verband_filter = auswahl.verband_modus == ModusVerband::NurEinVerband && auswahl.verband;
    a.sql = Ergebnisse::sql_ergebnisliste(auswahl.lauf, a.auswahl.ak_modus, a.verband_filter, auswahl.f_wert,
                                          auswahl.wertungsmodus, auswahl.zwischenzeiten, a.penalty_zeiten);
    // The team statement is built around the finished list statement, so it has to come after it.
    if (a.team)
        a.sql = Ergebnisse::sql_ergebnisliste_teamwertung(a.sql, auswahl.team_size);
    a.params.insert(QStringLiteral(":wettkampf_id"), auswahl.wettkampf_id);
    // A null name is bound as an empty text instead of a null value.
    if (a.verband_filter)
        a.params.insert(QStringLiteral(":verband"), auswahl.verband->isNull() ? keine : *auswahl.verband);
    return a;
}

// The statement as it computes each runner, its grouping set aside: two choices with the same
// one read the same values for every runner, only in another order.
QString je_laeufer(const Anweisung &a)
{
    // The gender grouping is just a fixed choice to make the texts comparable. Split times are
    // switched off too, because they do not alter the other values; zeilen_nach_geschlecht()
    // checks them separately.
    return Ergebnisse::sql_ergebnisliste(a.auswahl.lauf, ModusKlasse::NachGeschlecht, a.verband_filter,
                                         a.auswahl.f_wert, a.auswahl.wertungsmodus, false, a.penalty_zeiten);
}

// The result rows of the statement rows `folge` (positions in `table`), in that order.
QList<OrderedRecord> zeilen(const Anweisung &a, const KovraDatabase::Table &table, const QList<qsizetype> &folge)
{
    // A fresh builder per list, so that no group or association rank carries over from a list
    // built before.
    Zeilenbau zeilenbau(a.auswahl, a.penalty_zeiten, a.team, table);
    QList<OrderedRecord> zeilen;
    zeilen.reserve(folge.size());
    for (const qsizetype i : folge)
        zeilen.append(zeilenbau.zeile(table.rows.at(i)));
    return zeilen;
}

// The positions 0, 1, 2 and so on; an empty table gives an empty order.
QList<qsizetype> wie_gelesen(const KovraDatabase::Table &table)
{
    QList<qsizetype> folge(table.rows.size());
    std::iota(folge.begin(), folge.end(), 0);
    return folge;
}

// The rows of `nach_geschlecht`, a list grouped by gender, from the statement rows `table` read
// for `gelesen`; nothing unless both statements compute every runner alike.
std::optional<QList<OrderedRecord>> zeilen_nach_geschlecht(const Anweisung &gelesen, const KovraDatabase::Table &table,
                                                           const Ergebnisse::Auswahl &nach_geschlecht)
{
    // Settles the cheap cases before a second statement is built. A team table does not hold the
    // single runners' list, and split times that were not read cannot be supplied from it.
    if (nach_geschlecht.ak_modus != ModusKlasse::NachGeschlecht || gelesen.team
        || (nach_geschlecht.zwischenzeiten && !gelesen.auswahl.zwischenzeiten))
        return std::nullopt;
    const std::optional<Anweisung> andere = anweisung(nach_geschlecht);
    // Equal parameters mean the same race and association, and equal statement texts the same
    // computation per runner. If either differs, the caller has to read the list itself.
    if (!andere || andere->team || andere->params != gelesen.params || je_laeufer(*andere) != je_laeufer(gelesen))
        return std::nullopt;

    // The statement's order: gender descending ("w" before "m"), rank, name in German order.
    // Runners equal in all three keep the order they were read in.
    struct Schluessel
    {
        QString geschlecht;
        qint64 rang;
        QString name;
    };
    // The gender columns are looked up directly, because the table may have been read for a list
    // grouped by age class.
    const int geschlecht = table.column(QStringLiteral("geschlecht"));
    const int rang = table.column(QStringLiteral("rang_mw"));
    const int name = table.column(QStringLiteral("complete_name"));
    // The sort keys are converted once per row, which spares the comparison from unpacking
    // QVariants again and again.
    QList<Schluessel> schluessel;
    schluessel.reserve(table.rows.size());
    for (const QVariantList &row : table.rows)
        schluessel.append({row.value(geschlecht).toString(), row.value(rang).toLongLong(), row.value(name).toString()});
    const QCollator deutsch = KovraCollation::collator();
    // Positions are sorted instead of rows, so `table` stays unchanged for further lists.
    QList<qsizetype> folge = wie_gelesen(table);
    std::stable_sort(folge.begin(), folge.end(), [&](qsizetype a, qsizetype b) {
        const Schluessel &x = schluessel.at(a);
        const Schluessel &y = schluessel.at(b);
        if (x.geschlecht != y.geschlecht)
            return x.geschlecht > y.geschlecht;
        if (x.rang != y.rang)
            return x.rang < y.rang;
        return deutsch.compare(x.name, y.name) < 0;
    });
    // Built with the other list's Anweisung, so that groups, times behind, ranks and keys follow
    // gender and not the grouping the table was read for.
    return zeilen(*andere, table, folge);
}

// When the database returns no table, an empty one takes its place and the list simply has no
// rows.
KovraDatabase::Table lesen(const Anweisung &a)
{
    return KovraDatabase::select_table(a.sql, a.params).value_or(KovraDatabase::Table());
}

} // namespace

QList<OrderedRecord> Ergebnisse::ergebnisliste(const Auswahl &auswahl)
{
    // A choice without a statement and a statement without rows both end in an empty list; the
    // caller cannot tell them apart.
    const std::optional<Anweisung> a = anweisung(auswahl);
    if (!a)
        return {};
    const KovraDatabase::Table table = lesen(*a);
    return zeilen(*a, table, wie_gelesen(table));
}

Ergebnisse::Druckliste Ergebnisse::druckliste(const Auswahl &liste, const Druckauswahl &druck)
{
    // Reads the main list once and keeps its table, so that lists by gender requested while the
    // print data is built can be derived from it.
    const std::optional<Anweisung> a = anweisung(liste);
    const KovraDatabase::Table table = a ? lesen(*a) : KovraDatabase::Table();
    Druckliste druckliste;
    if (a)
        druckliste.starter = zeilen(*a, table, wie_gelesen(table));
    // The callback refers to local variables and is meant for use during this call. It tries the
    // table already read first and runs a query of its own when that one does not fit.
    druckliste.daten = html_daten(druck, [&a, &table](const Auswahl &zuschlag) {
        if (a)
            if (std::optional<QList<OrderedRecord>> zeilen = zeilen_nach_geschlecht(*a, table, zuschlag))
                return *std::move(zeilen);
        return ergebnisliste(zuschlag);
    });
    return druckliste;
}

QString Ergebnisse::dezimalzahl(const QVariant &value, int stellen)
{
    const QString text = value.toString();
    if (text.isEmpty())
        return keine;
    bool ok = false;
    const double zahl = value.toDouble(&ok);
    // A text that is not a number is passed through unchanged instead of becoming 0.
    if (!ok)
        return text;
    // std::to_chars rounds the exact binary value, exact halves to even, whatever the locale.
    char buffer[64];
    // With two places 2.125, an exact half in binary, becomes "2.12", and 2.675, stored slightly
    // below its decimal value, becomes "2.67". Missing places are filled up: 3 gives "3.00".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, zahl, std::chars_format::fixed, stellen);
    // std::to_chars writes no terminating zero, so the length has to come from the end pointer.
    return QString::fromLatin1(buffer, result.ptr - buffer);
}
