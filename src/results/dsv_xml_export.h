#pragma once
// The federation's (DSV) XML result file of a race, root element `dsv_alpine_raceresults`, with a
// ZIP archive of it beside it: race and event data, the race penalty per gender, jury, course and
// weather data per run, the classified runners (women, then men, by rank) and the others by bib.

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
