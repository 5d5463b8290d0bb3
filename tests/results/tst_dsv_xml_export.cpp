// The federation's XML result file on fixture races: checked against our RELAX NG schema with
// xmllint, read back element by element, and its archive listed with unzip.

#include "results/dsv_xml_export.h"
#include "support/racefixture.h"
#include "support/testmain.h"

#include "core/buildsettings.h"
#include "core/command_runner.h"
#include "core/exceptions.h"
#include "database/database.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// An element read back: attributes, text and children in document order.
struct Node
{
    QString name;
    // QXmlStreamAttributes keeps the attributes after the reader has moved on, so a Node can
    // outlive the reader.
    QXmlStreamAttributes attributes;
    // Character data directly inside this element, without that of its children.
    QString text;
    QList<Node> children;

    // A missing attribute and an empty one both give an empty string.
    QString attribute(const QString &key) const { return attributes.value(key).toString(); }
    // Looks at direct children only and returns copies in document order, so the result stays
    // valid when this node is gone.
    QList<Node> all(const QString &child) const
    {
        QList<Node> found;
        for (const Node &n : children)
            if (n.name == child)
                found.append(n);
        return found;
    }
    // The first element along a path of child names ("racedescription/racedate").
    Node at(const QString &path) const
    {
        // Works on copies and descends one name at a time. A missing step yields an empty Node,
        // whose texts and lists are empty too, so a wrong path ends in a failed comparison and not
        // in a crash.
        Node node = *this;
        for (const QString &part : path.split(u'/')) {
            const QList<Node> found = node.all(part);
            if (found.isEmpty())
                return {};
            // With repeated elements the first one wins; use all() on the parent to reach the
            // others.
            node = found.first();
        }
        return node;
    }
    // Cannot tell an absent element from an empty one. Where that difference matters, the tests
    // compare child_names() as well.
    QString text_at(const QString &path) const { return at(path).text; }
    QStringList child_names() const
    {
        QStringList names;
        for (const Node &n : children)
            names.append(n.name);
        return names;
    }
};

// Expects the reader on a start element and leaves it on the matching end element. The recursion
// depends on this: each child consumes its own end tag, so the next end tag seen by the loop
// belongs to the current element.
Node read_element(QXmlStreamReader &reader)
{
    // Name and attributes are taken first because they belong to the reader's current token and
    // are gone after the next readNext().
    Node node{reader.name().toString(), reader.attributes(), {}, {}};
    // Broken XML never delivers the end element; atEnd() turns true after a parse error and ends
    // the loop at each level.
    while (reader.readNext() != QXmlStreamReader::EndElement && !reader.atEnd()) {
        if (reader.isStartElement())
            node.children.append(read_element(reader));
        else if (reader.isCharacters() && !reader.isWhitespace())
            node.text += reader.text();
    }
    return node;
}

// Skips the XML declaration and anything else before the root. On a parse error the tree read so
// far is still returned, and the warning explains the comparisons that fail afterwards.
Node parse(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd() && !reader.isStartElement())
        reader.readNext();
    Node root = read_element(reader);
    if (reader.hasError())
        qWarning().noquote() << reader.errorString();
    return root;
}

// lastname, firstname and club of a person block.
QStringList person(const Node &node)
{
    // Works for jury members, course setters and competitors, since all of them use these three
    // child names.
    return {node.text_at("lastname"), node.text_at("firstname"), node.text_at("club")};
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray file_bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A tool that is not installed gives a default CommandResult; callers check started or succeeded()
// before they rely on the output.
CommandResult run_tool(const QString &name, const QStringList &arguments)
{
    const QString program = CommandRunner::find_program(name);
    if (program.isEmpty())
        return {};
    return CommandRunner::production()->run(program, arguments, 30000);
}

// xmllint's complaints, or "" when the file fits our schema.
QString schema_errors(const QString &path)
{
    // --noout keeps xmllint from printing the document itself. The complaints are taken from
    // standard error.
    const CommandResult result = run_tool(QStringLiteral("xmllint"),
                                          {QStringLiteral("--noout"), QStringLiteral("--relaxng"),
                                           QStringLiteral(KOVRA_TEST_DATA_DIR "/dsv_results.rng"), path});
    // A missing xmllint has to produce a text too, otherwise the schema check would pass without
    // having run.
    if (!result.started)
        return QStringLiteral("xmllint fehlt (scripts/install-deps)");
    return result.succeeded() ? QString() : QString::fromUtf8(result.standard_error);
}

// The file of the race, exported into a fresh folder, and xmllint's complaints about it.
struct Exported
{
    // The tests unpack this struct by position as [xml, errors], so the order of the fields
    // matters.
    QByteArray xml;
    QString schema_errors;
};

Exported exported(int race)
{
    // The folder is deleted when the function returns, so the bytes are read and the schema is
    // checked before that.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ergebnis.xml"));
    DsvXmlExport::is_export(race, path);
    return {file_bytes(path), schema_errors(path)};
}

// Passes only if the export throws a KovraRuntimeException with exactly this text. Other exception
// types are not caught here.
void expect_refusal(int race, const QString &path, const QString &message)
{
    try {
        DsvXmlExport::is_export(race, path);
        QFAIL("the export did not fail");
    } catch (const KovraRuntimeException &error) {
        QCOMPARE(error.message, message);
    }
}

} // namespace

// Keeps no fields: a test that needs a race builds its own RaceFixture, so the tests can run alone
// or in any order. Qt Test takes the rows for a slot such as run_count from run_count_data.
class TestDsvXmlExport : public QObject
{
    Q_OBJECT

private slots:
    void federation_race_file();
    void run_count_data();
    void run_count();
    void penalty_race_writes_effective_times();
    void missing_mandatory_fields_write_nothing();
    void unsplittable_name_writes_nothing();
    void unknown_race();
    void archive_holds_only_the_file();
    void failed_archive_keeps_the_file();
    void format_time_data();
    void format_time();
    void convert_status_data();
    void convert_status();
    void split_temperature_data();
    void split_temperature();
    void set_personal_data_data();
    void set_personal_data();
};

void TestDsvXmlExport::federation_race_file()
{
    RaceFixture fx;
    // The fixture race already has the mandatory fields filled; this test adds the competitors.
    const int race = fx.verbandsrennen();
    // Enters a woman and her runs in one step. Times are in hundredths, so "OK 5000" is a run of
    // 50.00 seconds.
    const auto woman = [&fx](int bib, const QString &name, const QVariant &punkte, const QString &runs) {
        fx.zeiten(fx.starter({.name = name, .vorname = "Vorname", .verband = "SVB", .code = QStringLiteral("D%1").arg(bib),
                              .startnummer = bib, .punkte = punkte}),
                  runs);
    };
    // The totals of the first five are 100, 101, 102, 103 and 104 seconds. With an F value of 730
    // each further second costs 7.30 points, giving 0, 7.30, 14.60, 21.90 and 29.20, together the
    // 73.0 used for the penalty below.
    woman(1, "Adler", 10.0, "OK 5000, OK 5000");
    woman(2, "Brandl", 20.0, "OK 5000, OK 5100");
    woman(4, "Dorn", 30.0, "OK 5100, OK 5100");
    woman(5, "Eck", 40.0, "OK 5100, OK 5200");
    woman(6, "Fink", 50.0, "OK 5200, OK 5200");
    // Finishes run 1 but not run 2 and has no list points, so she ends among the unranked as DNF2.
    woman(20, "Zeh", QVariant(), "OK 5300, NiZ");
    // List points of 9999.99 must come out as an empty dsvlistpoints element, not as a number.
    const int christ = fx.starter({.name = "Christ", .startnummer = 3, .punkte = 9999.99});
    fx.zeit(christ, 1, "OK", 5000);
    // The run has a time and is still disqualified: the state must outweigh the time, and the
    // comment must appear as the reason.
    fx.zeit(christ, 2, {.gueltig = "DQ", .hundertstel = 5000, .kommentar = "Einfädler"});
    fx.zeiten(fx.starter({.name = "Mayr", .geschlecht = "m", .startnummer = 10, .punkte = 60.0}), "OK 4800, OK 4800");
    fx.zeiten(fx.starter({.name = "Nagl", .geschlecht = "m", .startnummer = 11}), "OK 4900, OK 4900");
    // Disqualified in run 1 and without an entry for run 2, which gives DSQ1.
    fx.zeit(fx.starter({.name = "Gruber", .geschlecht = "m", .startnummer = 7}), 1,
            {.gueltig = "DQ", .kommentar = "Tor 12 ausgelassen"});
    // No times at all, which must be reported as DNS1.
    fx.starter({.name = "Pichler", .geschlecht = "m", .startnummer = 15});

    const auto [xml, errors] = exported(race);
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
    // The first lines are compared as raw bytes because declaration and indentation are lost once
    // the file is parsed.
    const QList<QByteArray> lines = xml.split('\n');
    QCOMPARE(lines.value(0), QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    QCOMPARE(lines.value(1), QByteArray("<dsv_alpine_raceresults>"));
    QCOMPARE(lines.value(2), QByteArray("  <racedescription>"));
    QCOMPARE(lines.value(3), QByteArray("    <racedate>2025-01-18</racedate>"));
    // Every element without content is an empty-element tag.
    QVERIFY(xml.contains("<club/>"));
    QVERIFY(!xml.contains("></"));

    const Node root = parse(xml);
    const Node beschreibung = root.at("racedescription");
    // The order of the elements is compared, not just their presence.
    QCOMPARE(beschreibung.child_names(),
             (QStringList{"racedate", "gender", "season", "raceid", "raceorganizer", "discipline", "category", "racename",
                          "raceplace", "timing", "software", "dataprocessing_by"}));
    QStringList werte;
    for (const Node &n : beschreibung.children)
        werte.append(n.text);
    // The texts follow the order of the names checked above. The program version comes from
    // BuildSettings, so a new version does not break the comparison.
    QCOMPARE(werte, (QStringList{"2025-01-18", "A", "2025", "D0815", "SC Tal", "DH", "PR", "Vereinsabfahrt", "Tal",
                                 "Quistor", QStringLiteral("Velmor V") + BuildSettings::VERSION, "Zeitnahme Tal"}));

    const Node renndaten = root.at("racedata");
    QCOMPARE(renndaten.text_at("useddsvlist"), QStringLiteral("DSVA2503,DSVSA2503"));
    QCOMPARE(renndaten.text_at("fvalue"), QStringLiteral("730"));
    // Women: A = 150, B = 150, C = 73.0, so (A + B - C) / 10 = 22.70 below the minimum of 25;
    // two ranked men are too few for a penalty.
    const QList<Node> zuschlaege = renndaten.all("racepenalty");
    QCOMPARE(zuschlaege.size(), 2);
    QCOMPARE((QStringList{zuschlaege[0].attribute("gender"), zuschlaege[0].text_at("applied_penalty"),
                          zuschlaege[0].text_at("calculated_penalty")}),
             (QStringList{"L", "25.00", "22.70"}));
    // The men's penalty is still written when it cannot be calculated, with 0.00 in both fields.
    QCOMPARE((QStringList{zuschlaege[1].attribute("gender"), zuschlaege[1].text_at("applied_penalty"),
                          zuschlaege[1].text_at("calculated_penalty")}),
             (QStringList{"M", "0.00", "0.00"}));

    const QList<Node> jury = renndaten.all("racejury");
    QCOMPARE(jury.size(), 3);
    QCOMPARE(jury[0].attribute("function"), QStringLiteral("ChiefRace"));
    QCOMPARE(person(jury[0]), (QStringList{"Huber", "Max", "SC Beispiel"}));
    QCOMPARE(jury[1].attribute("function"), QStringLiteral("Referee"));
    // A missing club, and in the third entry a missing first name too, is read back as empty text.
    QCOMPARE(person(jury[1]), (QStringList{"Maier", "Eva", ""}));
    QCOMPARE(jury[2].attribute("function"), QStringLiteral("RepresentativeTrainer"));
    QCOMPARE(person(jury[2]), (QStringList{"Brunner", "", ""}));

    const QList<Node> laeufe = renndaten.all("rundata");
    QCOMPARE(laeufe.size(), 2);
    const Node lauf_1 = laeufe[0];
    QCOMPARE(lauf_1.attribute("runnumber"), QStringLiteral("1"));
    QCOMPARE(lauf_1.child_names(), (QStringList{"coursedata", "meteodata", "starttime"}));
    QStringList strecke;
    // The first seven children are plain values; course setter and forerunner have children of
    // their own and are checked by path below.
    for (const Node &n : lauf_1.at("coursedata").children.mid(0, 7))
        strecke.append(n.text);
    QCOMPARE(strecke, (QStringList{"Kandahar", "DSV 12/34", "45", "43", "1620", "1180", "1850"}));
    QCOMPARE(person(lauf_1.at("coursedata/coursesetter")), (QStringList{"Berg", "Karl", "SV Tal"}));
    QCOMPARE(lauf_1.at("coursedata/forerunner").attribute("order"), QStringLiteral("1"));
    QCOMPARE(lauf_1.at("coursedata/forerunner").child_names(), (QStringList{"lastname", "firstname", "club"}));
    QCOMPARE(lauf_1.text_at("meteodata/weather"), QStringLiteral("sonnig"));
    QCOMPARE(lauf_1.text_at("meteodata/temperature_startaltitude"), QStringLiteral("-3"));
    QCOMPARE(lauf_1.text_at("meteodata/temperature_finishaltitude"), QStringLiteral("-1"));
    QCOMPARE(lauf_1.text_at("starttime"), QStringLiteral("10:00"));
    const Node lauf_2 = laeufe[1];
    // A fractional length is written with a decimal point, while the whole number of run 1 has no
    // decimals.
    QCOMPARE(lauf_2.text_at("coursedata/courselength"), QStringLiteral("1850.5"));
    QCOMPARE(person(lauf_2.at("coursedata/coursesetter")), (QStringList{"Ried", "Susi", ""}));
    // Run 2 gives the same value for start and finish, as split_temperature does for a single
    // temperature.
    QCOMPARE(lauf_2.text_at("meteodata/temperature_startaltitude"), QStringLiteral("-2"));
    QCOMPARE(lauf_2.text_at("meteodata/temperature_finishaltitude"), QStringLiteral("-2"));
    QCOMPARE(lauf_2.text_at("starttime"), QStringLiteral("12:30"));

    // Each ranked competitor becomes one short text such as "L QLF 1 1", so a failure shows
    // gender, status, rank and bib together.
    QStringList gewertet;
    for (const Node &n : root.at("raceresults/classified_competitors").all("ranked"))
        gewertet.append(QStringList{n.attribute("gender"), n.attribute("status"), n.attribute("rank"), n.attribute("bib")}
                            .join(u' '));
    // Ranks restart at 1 for the men. Bib 3 is disqualified, so rank 3 goes to bib 4 without
    // leaving a gap.
    QCOMPARE(gewertet, (QStringList{"L QLF 1 1", "L QLF 2 2", "L QLF 3 4", "L QLF 4 5", "L QLF 5 6", "M QLF 1 10",
                                    "M QLF 2 11"}));
    // at() takes the first ranked element, which is the winner of the women.
    const Node adler = root.at("raceresults/classified_competitors/ranked");
    QCOMPARE(adler.child_names(), (QStringList{"competitor", "raceresult"}));
    QCOMPARE(adler.at("competitor").child_names(),
             (QStringList{"dsvcode", "year_of_birth", "gender", "lastname", "firstname", "club", "association"}));
    QCOMPARE((QStringList{adler.text_at("competitor/dsvcode"), adler.text_at("competitor/year_of_birth"),
                          adler.text_at("competitor/gender"), adler.text_at("competitor/association")}),
             (QStringList{"D1", "2010", "L", "SVB"}));
    QCOMPARE(person(adler.at("competitor")), (QStringList{"Adler", "Vorname", "SC Tal"}));
    const Node ergebnis = adler.at("raceresult");
    // One runtime element follows for each of the two runs.
    QCOMPARE(ergebnis.child_names(), (QStringList{"dsvlistpoints", "totaltime", "racepoints", "runtime", "runtime"}));
    QCOMPARE(ergebnis.text_at("dsvlistpoints"), QStringLiteral("10.00"));
    // Two runs of 5000 hundredths make 100 seconds, written as 01:40.00.
    QCOMPARE(ergebnis.text_at("totaltime"), QStringLiteral("01:40.00"));
    QCOMPARE(ergebnis.text_at("racepoints"), QStringLiteral("0.00"));
    QCOMPARE(ergebnis.all("runtime")[1].attribute("runnumber"), QStringLiteral("2"));
    QCOMPARE(ergebnis.all("runtime")[1].text_at("time_of_run"), QStringLiteral("00:50.00"));
    const Node brandl = root.at("raceresults/classified_competitors").all("ranked")[1];
    // 730 × (101 / 100 − 1) = 7.30 points for a total one second behind the winner's 100 seconds.
    QCOMPARE(brandl.text_at("raceresult/racepoints"), QStringLiteral("7.30"));
    const Node nagl = root.at("raceresults/classified_competitors").all("ranked").last();
    // Empty because Nagl was entered without list points.
    QCOMPARE(nagl.text_at("raceresult/dsvlistpoints"), QString());
    // Without an association the element is left out, whereas an empty club is still written.
    QCOMPARE(nagl.at("competitor").child_names(),
             (QStringList{"dsvcode", "year_of_birth", "gender", "lastname", "firstname", "club"}));

    QStringList nicht_gewertet;
    for (const Node &n : root.at("raceresults/not_classified_competitors").all("notranked"))
        nicht_gewertet.append(
            QStringList{n.attribute("gender"), n.attribute("bib"), n.attribute("status"), n.text_at("reason")}.join(u'|'));
    // Women and men are mixed here, unlike in the ranked list. An entry without a reason ends in a
    // bare "|".
    QCOMPARE(nicht_gewertet, (QStringList{"L|3|DSQ2|Einfädler", "M|7|DSQ1|Tor 12 ausgelassen", "M|15|DNS1|",
                                          "L|20|DNF2|"}));
    const QList<Node> ohne_rang = root.at("raceresults/not_classified_competitors").all("notranked");
    // The reason element is present for a disqualification and absent for the last entry, who did
    // not finish. Comparing the texts alone would not show this.
    QCOMPARE(ohne_rang[0].child_names(), (QStringList{"reason", "dsvlistpoints", "competitor"}));
    QCOMPARE(ohne_rang[0].text_at("dsvlistpoints"), QString());
    QCOMPARE(ohne_rang[3].child_names(), (QStringList{"dsvlistpoints", "competitor"}));
}

// The status has no run number when the race has one run, and has one otherwise: "DNF" against
// "DNF1". Without a third start time, run 3 repeats the 12:30 of run 2. Three runs are described
// in the race data, but two run times are expected for a ranked competitor.
void TestDsvXmlExport::run_count_data()
{
    QTest::addColumn<int>("laeufe");
    QTest::addColumn<QString>("startzeit3");
    QTest::addColumn<QStringList>("starttimes");
    QTest::addColumn<int>("runtimes");
    QTest::addColumn<QString>("status");
    QTest::newRow("one run") << 1 << QString() << QStringList{"10:00"} << 1 << "DNF";
    QTest::newRow("three runs") << 3 << QString() << QStringList{"10:00", "12:30", "12:30"} << 2 << "DNF1";
    QTest::newRow("three runs, third start time")
        << 3 << "14:15" << QStringList{"10:00", "12:30", "14:15"} << 2 << "DNF1";
}

void TestDsvXmlExport::run_count()
{
    QFETCH(int, laeufe);
    QFETCH(QString, startzeit3);
    QFETCH(QStringList, starttimes);
    QFETCH(int, runtimes);
    QFETCH(QString, status);
    RaceFixture fx;
    RaceFixture::Rennen rennen = RaceFixture::verbandsrennen_daten();
    rennen.laeufe = laeufe;
    const int race = fx.verbandsrennen(rennen);
    // An empty test value becomes NULL in the database, which is how a missing third start time is
    // represented here.
    KovraDatabase::exec(QStringLiteral("UPDATE wettkaempfe SET startzeit3 = :zeit WHERE id = :id"),
                        {{QStringLiteral(":zeit"), startzeit3.isEmpty() ? QVariant() : QVariant(startzeit3)},
                         {QStringLiteral(":id"), race}});
    // Three times are entered for each row, even for a race with one run; times beyond the race's
    // runs must not reach the file.
    fx.zeiten(fx.starter({}), "OK 5000, OK 5000, OK 5000");
    fx.zeiten(fx.starter({}), "NiZ");

    const auto [xml, errors] = exported(race);
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
    const Node root = parse(xml);
    QStringList starts;
    for (const Node &lauf : root.at("racedata").all("rundata"))
        starts.append(lauf.text_at("starttime"));
    // Comparing the lists also checks the number of rundata elements.
    QCOMPARE(starts, starttimes);
    // The JSON texts hold nothing for run 3.
    if (laeufe == 3)
        QCOMPARE(root.at("racedata").all("rundata")[2].text_at("coursedata/coursename"), QString());
    QCOMPARE(root.at("raceresults/classified_competitors/ranked/raceresult").all("runtime").size(), runtimes);
    QCOMPARE(root.at("raceresults/not_classified_competitors/notranked").attribute("status"), status);
}

void TestDsvXmlExport::penalty_race_writes_effective_times()
{
    RaceFixture fx;
    RaceFixture::Rennen rennen = RaceFixture::verbandsrennen_daten();
    rennen.modus_wertung = -2; // penalty scoring
    const int race = fx.verbandsrennen(rennen);
    fx.zeiten(fx.starter({}), "OK 5000, OK 5000");
    // Did not finish run 2, but penalty scoring still ranks this starter with a substitute time.
    fx.zeiten(fx.starter({}), "OK 5100, NiZ");

    const auto [xml, errors] = exported(race);
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
    // Penalty times can carry a leading "*", which format_time passes through unchanged. The
    // export has to write the plain time instead.
    QVERIFY2(!xml.contains('*'), xml.constData());
    // The run-2 penalty time is 50,00 + 30 % = 1:05,00.
    const Node zweite = parse(xml).at("raceresults/classified_competitors").all("ranked").value(1);
    QCOMPARE(zweite.attribute("bib"), QStringLiteral("2"));
    // 51.00 from run 1 plus the penalty time of 65.00 makes 116 seconds, or 01:56.00.
    QCOMPARE(zweite.text_at("raceresult/totaltime"), QStringLiteral("01:56.00"));
    QCOMPARE(zweite.at("raceresult").all("runtime").value(1).text_at("time_of_run"), QStringLiteral("01:05.00"));
}

void TestDsvXmlExport::missing_mandatory_fields_write_nothing()
{
    RaceFixture fx;
    // Fills in the F value and the second start time but leaves the mandatory fields empty, among
    // them the first start time.
    const int race = fx.wettkampf({.f_wert = 730, .startzeit2 = QStringLiteral("12:30")});
    fx.zeiten(fx.starter({}), "OK 5000");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ergebnis.xml"));
    // The missing fields are reported together in one message, one per line, so the user need not
    // find them by repeated attempts.
    expect_refusal(race, path,
                   QStringLiteral("Folgende Pflichtfelder für den XML-Export sind nicht gefüllt:\n"
                                  "Race Code\nAusrichter der Veranstaltung\nverwendete Punkteliste\nRennleiter\n"
                                  "Schiedsrichter\nTrainervertreter\nName der Strecke\nAnzahl der Tore\n"
                                  "Anzahl Richtungsänderungen\nHöhe Start\nHöhe Ziel\nStreckenlänge\nKurssetzer\n"
                                  "Startzeit"));
    // Neither the XML file nor an archive may be left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

void TestDsvXmlExport::unsplittable_name_writes_nothing()
{
    RaceFixture fx;
    const int race = fx.verbandsrennen();
    // Last and first name are joined by a comma, so a comma inside the last name gives three parts
    // and no clear place to split.
    fx.zeiten(fx.starter({.name = "Huber, Maier", .vorname = "Anna", .startnummer = 4}), "OK 5000, OK 5000");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ergebnis.xml"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // An older export stands at the target. It must survive the refusal, so the names have to be
    // checked before the file is overwritten.
    old.write("alt");
    old.close();
    expect_refusal(race, path,
                   QStringLiteral("Der Name \"Huber, Maier, Anna\" (Startnummer 4) lässt sich nicht in Nachname und "
                                  "Vorname teilen."));
    QCOMPARE(file_bytes(path), QByteArray("alt"));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("ergebnis.zip"))));
}

void TestDsvXmlExport::unknown_race()
{
    RaceFixture fx;
    QTemporaryDir dir;
    // No race is added to the fixture, so the lookup for this id finds nothing.
    expect_refusal(4711, dir.filePath(QStringLiteral("ergebnis.xml")),
                   QStringLiteral("Wettkampf mit der ID '4711' nicht gefunden"));
}

void TestDsvXmlExport::archive_holds_only_the_file()
{
    RaceFixture fx;
    const int race = fx.verbandsrennen();
    fx.zeiten(fx.starter({}), "OK 5000, OK 5000");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ergebnis.xml"));
    const QString zip = dir.filePath(QStringLiteral("ergebnis.zip"));
    QFile old(zip);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Not a valid archive, so the listing below can succeed only if the export replaced the file
    // and did not try to add to it.
    old.write("ein altes Archiv");
    old.close();
    DsvXmlExport::is_export(race, path);

    const CommandResult listing = run_tool(QStringLiteral("unzip"), {QStringLiteral("-l"), zip});
    QVERIFY2(listing.succeeded(), listing.standard_error.constData());
    // The names stand in the last column between the two dashed lines.
    const QStringList lines = QString::fromUtf8(listing.standard_output).split(u'\n');
    QStringList names;
    // Turns true at the first dashed line and ends the loop at the second, which keeps the header
    // and the totals line out of the names.
    bool inside = false;
    for (const QString &line : lines) {
        if (line.startsWith(QStringLiteral("---"))) {
            if (inside)
                break;
            inside = true;
        } else if (inside) {
            // Takes the part after the last space, which is enough because the expected file name
            // contains none.
            names.append(line.section(u' ', -1));
        }
    }
    QCOMPARE(names, QStringList{"ergebnis.xml"});
    // -p writes the packed content to standard output, so it can be compared byte for byte with
    // the XML file.
    const CommandResult content = run_tool(QStringLiteral("unzip"), {QStringLiteral("-p"), zip});
    QCOMPARE(content.standard_output, file_bytes(path));
    // No temporary files may remain next to the two results.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"ergebnis.xml", "ergebnis.zip"}));
}

void TestDsvXmlExport::failed_archive_keeps_the_file()
{
    RaceFixture fx;
    const int race = fx.verbandsrennen();
    fx.zeiten(fx.starter({}), "OK 5000, OK 5000");

    QTemporaryDir dir;
    // A folder where the archive belongs cannot be replaced by a file.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ergebnis.zip")));
    const QString path = dir.filePath(QStringLiteral("ergebnis.xml"));
    // Does not use expect_refusal because only the start of the message is fixed; the cause
    // appended to it is not compared.
    try {
        DsvXmlExport::is_export(race, path);
        QFAIL("the export did not fail");
    } catch (const KovraRuntimeException &error) {
        QVERIFY2(error.message.startsWith(QStringLiteral("Fehler beim Erstellen der ZIP-Datei: ")),
                 qPrintable(error.message));
    }
    // The XML file is complete before the archive is attempted, so a failed archive does not cost
    // the user the result.
    QVERIFY(file_bytes(path).startsWith("<?xml"));
    // QDir::Files leaves out the folder named ergebnis.zip.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"ergebnis.xml"});
}

// Accepted times get two-digit minutes and seconds and a point for the comma: "9,50" becomes
// "00:09.50". Text that does not fit is returned unchanged with a warning, including "1:2,30",
// where the seconds after the minutes need two digits.
void TestDsvXmlExport::format_time_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("warning");
    QTest::newRow("seconds") << "59,07" << "00:59.07" << false;
    QTest::newRow("one-digit seconds") << "9,50" << "00:09.50" << false;
    QTest::newRow("minutes") << "1:02,30" << "01:02.30" << false;
    QTest::newRow("two-digit minutes") << "12:05,00" << "12:05.00" << false;
    QTest::newRow("run state") << "NiZ" << "NiZ" << true;
    QTest::newRow("penalty mark") << "*1:05,00" << "*1:05,00" << true;
    QTest::newRow("one-digit seconds after minutes") << "1:2,30" << "1:2,30" << true;
    QTest::newRow("empty") << "" << "" << true;
}

void TestDsvXmlExport::format_time()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    QFETCH(bool, warning);
    // Has to be announced before the call. Qt Test also fails the row if the expected warning
    // never appears.
    if (warning)
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Zeit nicht im Format M:SS,cc oder S,cc: ") + text));
    QCOMPARE(DsvXmlExport::format_time(text), written);
}

void TestDsvXmlExport::convert_status_data()
{
    // A QVariant column, because the last row passes a number to test the type check.
    QTest::addColumn<QVariant>("total");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("warning");
    QTest::newRow("did not finish, one run") << QVariant("NiZ") << "DNF" << QString();
    QTest::newRow("disqualified, one run") << QVariant("DQ") << "DSQ" << QString();
    QTest::newRow("not at start, one run") << QVariant("NaS") << "DNS" << QString();
    QTest::newRow("did not finish run 2") << QVariant("NiZ2") << "DNF2" << QString();
    QTest::newRow("disqualified in run 1") << QVariant("DQ1") << "DSQ1" << QString();
    QTest::newRow("not at start in run 2") << QVariant("NaS2") << "DNS2" << QString();
    // Unknown states give an empty status and a warning that quotes the value, so the export is
    // not stopped by them.
    QTest::newRow("on course") << QVariant("AdS2") << "" << "unbekannter Ergebnis-Status: AdS2";
    QTest::newRow("not a state") << QVariant("NiZx") << "" << "unbekannter Ergebnis-Status: NiZx";
    QTest::newRow("a number") << QVariant(3) << "" << "Ergebnis-Status ist kein string: 3";
}

void TestDsvXmlExport::convert_status()
{
    QFETCH(QVariant, total);
    QFETCH(QString, status);
    QFETCH(QString, warning);
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    QCOMPARE(DsvXmlExport::convert_status(total), status);
}

// A single value counts for both start and finish. With a slash the parts are trimmed and taken as
// they are, so "4 /" leaves the finish empty and does not repeat the 4, and a third part as in
// "-5/-2/0" is dropped.
void TestDsvXmlExport::split_temperature_data()
{
    QTest::addColumn<QString>("temperature");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("finish");
    QTest::newRow("start and finish") << "-3 / -1" << "-3" << "-1";
    QTest::newRow("one value") << "-2" << "-2" << "-2";
    QTest::newRow("three parts") << "-5/-2/0" << "-5" << "-2";
    QTest::newRow("finish missing") << "4 /" << "4" << "";
    QTest::newRow("none") << "" << "" << "";
}

void TestDsvXmlExport::split_temperature()
{
    QFETCH(QString, temperature);
    QFETCH(QString, start);
    QFETCH(QString, finish);
    // The pair holds the start temperature first and the finish temperature second.
    QCOMPARE(DsvXmlExport::split_temperature(temperature), std::make_pair(start, finish));
}

void TestDsvXmlExport::set_personal_data_data()
{
    QTest::addColumn<QString>("gender");
    QTest::addColumn<QString>("lastname");
    QTest::addColumn<QString>("firstname");
    QTest::addColumn<QString>("club");
    QTest::addColumn<QString>("association");
    QTest::addColumn<QString>("written");
    QTest::newRow("name with club") << "" << "Max Huber (SC Beispiel)" << "" << "" << ""
                                    << "<lastname>Huber</lastname><firstname>Max</firstname><club>SC Beispiel</club>";
    QTest::newRow("two-word last name with club")
        << "" << "Jörg von Au (WSV Tal)" << "" << "" << ""
        << "<lastname>von Au</lastname><firstname>Jörg</firstname><club>WSV Tal</club>";
    QTest::newRow("first and last name") << "" << "Max Huber" << "" << "" << ""
                                         << "<lastname>Huber</lastname><firstname>Max</firstname><club/>";
    QTest::newRow("one word") << "" << "Huber" << "" << "" << ""
                              << "<lastname>Huber</lastname><firstname/><club/>";
    QTest::newRow("bracket without first name") << "" << "Huber (SC Tal)" << "" << "" << ""
                                                << "<lastname>Huber (SC Tal)</lastname><firstname/><club/>";
    QTest::newRow("competitor") << "L" << "Adler" << "Anna" << "SC Tal" << "SVB"
                                << "<gender>L</gender><lastname>Adler</lastname><firstname>Anna</firstname>"
                                   "<club>SC Tal</club><association>SVB</association>";
    QTest::newRow("last name and club are not split") << "" << "Max Huber" << "" << "SC Tal" << ""
                                                       << "<lastname>Max Huber</lastname><firstname/><club>SC Tal</club>";
    QTest::newRow("nobody") << "" << "" << "" << "" << "" << "<lastname/><firstname/><club/>";
}

void TestDsvXmlExport::set_personal_data()
{
    QFETCH(QString, gender);
    QFETCH(QString, lastname);
    QFETCH(QString, firstname);
    QFETCH(QString, club);
    QFETCH(QString, association);
    QFETCH(QString, written);
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartElement(QStringLiteral("p"));
    DsvXmlExport::set_personal_data(
        writer, {.gender = gender, .lastname = lastname, .firstname = firstname, .club = club, .association = association});
    writer.writeEndElement();
    QCOMPARE(QString::fromUtf8(xml), QStringLiteral("<p>") + written + QStringLiteral("</p>"));
}

KOVRA_TEST_MAIN(TestDsvXmlExport)
#include "tst_dsv_xml_export.moc"
