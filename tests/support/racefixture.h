#pragma once
// A small builder of race data for results tests: an event, races with their scoring and jury
// fields, age classes, competitors with their starter rows, and times rows. Everything goes
// through the default connection of its own fresh database, so the real schema takes part.

#include "support/testdb.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>

class RaceFixture
{
public:
    struct Rennen
    {
        QString name = QStringLiteral("Riesenslalom");
        QString disziplin = QStringLiteral("RS");
        int laeufe = 1;
        int modus = 8; // race category; 8 is a club race
        int modus_wertung = 0;
        QVariant f_wert{};
        QVariant penalty{};
        QVariant min_zuschlag{};
        QVariant max_punkte{};
        QString datum = QStringLiteral("2025-01-18");
        QString startzeit{};
        QString startzeit2{};
        QString schiedsrichter{};
        QString rennleiter{};
        QString trainer{};
        QString zeitnehmer{};
        // JSON texts keyed by run number.
        QString strecke{};
        QString streckendaten{};
        QString meteo{};
        QString kurssetzer{};
        QString tore{};
    };

    struct Laeufer
    {
        QString name{}; // "Läufer <n>" when empty
        QString vorname = QStringLiteral("Vorname");
        QString geschlecht = QStringLiteral("w");
        int jahrgang = 2010;
        QString verein = QStringLiteral("SC Tal");
        QVariant verband{};
        QVariant code{};
        QVariant startnummer{}; // the next number when empty
        QVariant punkte{};
        int klasse = 0; // assigned age class (an id of `klasse`), 0 for none
    };

    struct Zeit
    {
        QString gueltig = QStringLiteral("OK");
        std::optional<int> hundertstel{}; // run time; no finish stamp when empty
        QString kommentar{};
        std::array<std::optional<int>, 3> zwischenzeiten{};
    };

    // A fresh database opened as the default connection, with one event. Its folder lies in
    // `parent_folder` when one is given (the system's temporary folder otherwise).
    explicit RaceFixture(const QString &parent_folder = QString());

    TestDb &db() { return m_db; }
    int veranstaltung_id() const { return m_veranstaltung_id; }
    // The event as a printed list wants it (date as dd.mm.yyyy).
    QVariantMap veranstaltung() const;

    // A race of the event; later calls of `klasse` and `starter` belong to it.
    int wettkampf(const Rennen &rennen);
    // A federation race (category 2) with every field the federation file needs: two runs,
    // downhill, jury, course and weather data.
    static Rennen verbandsrennen_daten();
    // That race, with its race code "D0815", its points lists and the event's organizer.
    int verbandsrennen(const Rennen &rennen = verbandsrennen_daten());
    // An age class of the current race; its age range is derived from its number.
    int klasse(const QString &altersklasse, const QString &kurz, const QString &geschlecht, int startreihenfolge_a);
    // A competitor of the event entered into the current race; returns the starter id.
    int starter(const Laeufer &laeufer);
    // A times row of the starter in `lauf` (0: not counted). Returns its id.
    int zeit(int starter_id, int lauf, const Zeit &zeit);
    int zeit(int starter_id, int lauf, const QString &gueltig, std::optional<int> hundertstel = std::nullopt);
    // Times rows of runs 1, 2, … from a comma-separated list such as "OK 5000, NiZ, -, DQ 4000":
    // a state with an optional run time in hundredths, "-" for no row.
    void zeiten(int starter_id, const QString &laeufe);

private:
    TestDb m_db;
    int m_veranstaltung_id = 0;
    int m_wettkampf_id = 0;
    int m_klassen = 0;
    int m_laeufer = 0;
    int m_naechste_startnummer = 1;
};

// The bibs of rows (statement rows or result rows) in list order.
template <class Row> QList<int> startnummern(const QList<Row> &rows)
{
    QList<int> bibs;
    for (const Row &row : rows)
        bibs.append(row.value(QStringLiteral("startnummer")).toInt());
    return bibs;
}

// The row of the runner with that bib; an empty row when there is none.
template <class Row> Row zeile_mit_startnummer(const QList<Row> &rows, int bib)
{
    for (const Row &row : rows)
        if (row.value(QStringLiteral("startnummer")).toInt() == bib)
            return row;
    return {};
}
