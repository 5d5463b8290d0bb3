#pragma once
// A race office's database at the end of a season, made by the program's schema manager and
// filled as the office would have filled it: 30 events of 4 races each, 10,000 competitors,
// 24,000 starters and 100,000 times with their device events. One of the races is a federation
// race of 2,000 starters in two runs; it can also be made alone, exactly the same, so that a
// benchmark compares the season with the race by itself in one run, or alone with as many
// starters as a federation's race file brings, to compare a long list with that race's.

#include <QString>

class Saisondatenbank
{
public:
    enum class Umfang
    {
        Saison,
        // The large race in its event, and nothing else.
        NurGrossesRennen,
    };

    // What the database holds.
    struct Inhalt
    {
        int veranstaltungen = 0;
        int wettkaempfe = 0;
        int wettkaempfer = 0;
        int starter = 0;
        int zeiten = 0;
    };

    // The large race and its event; the same ids in both sizes.
    static constexpr int grosse_veranstaltung = 1;
    static constexpr int grosses_rennen = 1;
    static constexpr int grosses_rennen_starter = 2000;
    static constexpr int grosses_rennen_klassen = 20;

    // Makes the database file at `path`, which must not exist yet; alone, the large race has
    // `starter` starters (the first 2,000 of them as in the season). Raises KovraDatabaseException
    // when a statement fails.
    static Inhalt anlegen(const QString &path, Umfang umfang, int starter = grosses_rennen_starter);

    // The figures of the database at `path`.
    static Inhalt zaehlen(const QString &path);
};
