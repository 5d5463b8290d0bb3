#pragma once
// The federation's (DSV) XML result file of a race, root element `dsv_alpine_raceresults`, with a
// ZIP archive of it beside it: race and event data, the race penalty per gender, jury, course and
// weather data per run, the classified runners (women, then men, by rank) and the others by bib.

#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

class QXmlStreamWriter;

class DsvXmlExport
{
public:
    DsvXmlExport() = delete;

    // The personal data of a competitor, a jury member or a course setter.
    struct Person
    {
        QString gender{};
        QString lastname{};
        QString firstname{};
        QString club{};
        QString association{};
        QString nation{};
    };

    // Where the user fills a mandatory field in: the race's dialog, the events table, or the
    // list-points button of the starters' tab (which sets the points list used).
    enum class Eingabe { Rennen, Veranstaltung, Listenpunkte };
    struct Pflichtfeld
    {
        QString bezeichnung; // as the file's check names it ("Race Code")
        QString feld;        // the field where it is entered ("Rennnummer")
        Eingabe eingabe;
    };
    // The mandatory fields the race and its event lack, in the check's order; empty when the
    // file can be written. Throws KovraRuntimeException for a race that does not exist.
    static QList<Pflichtfeld> fehlende_pflichtfelder(int wettkampf_id);
    // Whether the file covers the race's category: DSV points races and the pupils' points races
    // (categories 1 to 3). Every other category would be written as "SO", which the federation
    // does not take.
    static bool kategorie_abgedeckt(const QVariant &race_category);

    // The archive's path: the last extension of the file name replaced by ".zip", or ".zip" appended.
    static QString zip_pfad(const QString &xml_pfad);

    // Writes the race's file at `path` and the archive beside it (the last extension replaced by
    // ".zip"). Nothing is written when a mandatory field is missing or the tree cannot be built;
    // when only the archive fails, the XML file stays. Throws KovraRuntimeException with a German
    // text on any failure.
    static void is_export(int wettkampf_id, const QString &path);

    // Writes the person's children into the element open in `parent`: gender and association
    // only when given, lastname, firstname and club always, nation only when given. A person with
    // a last name only is split first: "Max Huber (SC Beispiel)" into first name, last name and
    // club, "Max Huber" at its first blank; a text of neither form stays whole as the last name.
    static void set_personal_data(QXmlStreamWriter &parent, const Person &person);

    // "1:02,30" as "01:02.30", "59,07" as "00:59.07"; any other text unchanged, with a warning.
    static QString format_time(const QString &text);

    // The status of a runner without rank from the total text: "NiZ", "DQ" and "NaS" give "DNF",
    // "DSQ" and "DNS", followed by the run digit that ends the text ("NiZ2" gives "DNF2"); any
    // other value gives "" with a warning.
    static QString convert_status(const QVariant &total_text);

    // The category code of a race category: 2 "PR", 41 to 43 "PRSK1" to "PRSK3", else "SO".
    static QString get_category(const QVariant &race_category);

    // No value gives "", a text stays, a fraction has `decimals` decimals, a whole number plain digits.
    static QString to_string(const QVariant &value, int decimals = 2);

    // A temperature text "-3 / -1" as start and finish temperature (the first two parts around
    // "/", trimmed); a text without "/" holds for both.
    static std::pair<QString, QString> split_temperature(const QString &temperature);
};
