/*
 * Builds a race's start lists as HTML (first run, second run, and a bib list with one page per
 * club) and fetches the rows for them. The zeilen_ methods query the database and return rows in
 * printing order; the _teile methods turn such rows into a list of HTML pieces, and their
 * namesakes without the suffix ask for 0 rows per piece and take the first one. Headings and club
 * pages open whenever the group value differs from the row before, so the ORDER BY of the queries
 * and the grouping here depend on each other. Values are escaped first and markup is joined on
 * afterwards.
 */
#include "preparation/start_list_documents.h"

#include "core/helper.h"
#include "core/html_pieces.h"
#include "database/database.h"
#include "preparation/lauf_1_ergebnisse.h"

namespace {

using Reihenfolge = ResultModes::Reihenfolge;

// Markup, so it is joined to a text after escaped(); escaping it too would print the entity
// literally.
const QString nbsp = QStringLiteral("&nbsp;");
const QString font = QStringLiteral("font-family: 'DejaVu Sans Mono', monospace;");
// Starts with a space because RowWriter sets it directly behind the cell's other attributes; the
// alignment constants below follow the same rule.
const QString top_border = QStringLiteral(" style=\"border-top-width: 1px; border-top-style: solid; border-top-color: black;\"");

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// Long texts keep the columns narrow: `limit` characters stay whole, longer ones are cut.
QString shortened(const QString &text, int limit)
{
    // The ellipsis counts towards the limit: with 21, a text of 21 characters stays whole, and one
    // of 22 becomes its first 20 plus the ellipsis.
    return text.size() > limit ? text.left(limit - 1) + QStringLiteral("…") : text;
}

QString club(const QString &verein)
{
    // Shortened before it is escaped, so that an entity such as &amp; counts as one character and
    // cannot be cut in the middle.
    return escaped(shortened(verein, 21));
}

QString person(const QString &name)
{
    return escaped(shortened(name, 30));
}

// A bib that starts with V or v, such as "V1", marks a forerunner; "12" or an empty bib does not.
// Both run lists keep forerunners out of their table rows, while the club list prints them like
// everyone else.
bool is_forerunner(const QVariant &startnummer)
{
    const QString bib = startnummer.toString();
    return bib.startsWith(QLatin1Char('V')) || bib.startsWith(QLatin1Char('v'));
}

// One arg() call fills both %1 with the font. The constant has to stay below `font`, since
// constants of one file are initialised in the order they are defined.
const QString dokument_anfang =
    QStringLiteral("<html><head><style>body, td, th { %1 color: black; background-color: white; }"
                   " td, th { font-size: 10pt; }</style></head>"
                   "<body style=\"%1 font-size: 10pt; color: black; margin-top: 0px; padding-top: 0px;\">")
        .arg(font);
const QString dokument_ende = QStringLiteral("</body></html>");

// Prints the start date alone, as in 09.03.2024; an invalid date leaves the place after the comma
// blank. The three values go into one arg() call, so a "%1" inside a name is not taken for a
// placeholder.
QString event_heading(const EventHeading &kopf)
{
    return QStringLiteral("<h3>%1<br>%2, %3</h3>")
        .arg(escaped(kopf.name), escaped(kopf.ort), kopf.datum_von.toString(QStringLiteral("dd.MM.yyyy")));
}

// Leaves its <div> open so that lauf_1_teile can add the forerunners below the line; each caller
// closes it. `title` goes in unescaped and must already be valid HTML, while `race_line` is
// escaped here.
QString head(const EventHeading &kopf, const QString &title, const QString &race_line)
{
    return QStringLiteral("<div align=\"center\">%1<h2>%2</h2><h3>%3</h3><hr>")
        .arg(event_heading(kopf), title, escaped(race_line));
}

// The cells must be complete <th> elements with escaped content; they are joined as they are.
QString header_row(const QStringList &cells)
{
    return QStringLiteral("<tr>") + cells.join(QString()) + QStringLiteral("</tr>");
}

QString heading_row(const QString &text)
{
    return QStringLiteral("<tr><td colspan=\"5\"><b>%1</b></td></tr>").arg(escaped(text));
}

// A starter row; the first row under a heading gets a line above every cell.
class RowWriter
{
public:
    // Arms the line for the next row(), which draws it and disarms it again. Lists without
    // headings never call this and therefore get no lines.
    void heading() { m_first = true; }
    // Each pair holds a cell's attributes, empty or with a leading space, and its content as
    // finished HTML; nothing is escaped here.
    QString row(const QList<QPair<QString, QString>> &cells)
    {
        QString html = QStringLiteral("<tr>");
        for (const auto &[attributes, content] : cells)
            html += QStringLiteral("<td%1%2>%3</td>").arg(attributes, m_first ? top_border : QString(), content);
        m_first = false;
        return html + QStringLiteral("</tr>");
    }

private:
    bool m_first = false;
};

const QString right = QStringLiteral(" align=\"right\"");
const QString centre = QStringLiteral(" align=\"center\"");

QString points_text(const QVariant &punkte)
{
    const QString text = punkte.toString();
    if (text.isEmpty())
        return {};
    bool ok = false;
    const double points = text.toDouble(&ok);
    return ok ? QString::number(points, 'f', 2) : escaped(QStringLiteral("? %1 ?").arg(text));
}

// The heading key and text of a run-1 row in the mode.
QPair<QString, QString> group_of(const StartListRow &zeile, int modus, const QMap<int, QString> &gruppen)
{
    using M = Kovra::Startreihenfolge;
    // The first value decides where a new heading starts, the second is what it says. Modes
    // without a case of their own group by age class.
    switch (M(modus)) {
    case M::d_h_alle_gelost:
    case M::d_h_erste_15_gelost:
        // Compares with a lower-case "w", which the lower() in zeilen_lauf_1 provides; any other
        // value, even an empty one, is headed as male.
        return {zeile.geschlecht,
                (zeile.geschlecht == QLatin1String("w") ? tr("weiblich") : tr("männlich")) + tr(" (alle Altersklassen)")};
    case M::verband:
        return {zeile.verband, zeile.verband};
    case M::nur_sr_gleiche_zusammen:
        // The number is the key and the text comes from `gruppen`; a number missing there gives a
        // heading without text.
        return {zeile.startreihenfolge_a.toString(), gruppen.value(zeile.startreihenfolge_a.toInt())};
    default:
        return {zeile.altersklasse_kurz, zeile.altersklasse_kurz};
    }
}

// The race's rows, read by column name: a column the list gains moves no other.
KovraDatabase::Table rows_of(const QString &sql, int wettkampf_id)
{
    // A failed query counts as one without rows, so the caller gets an empty list and no error.
    return KovraDatabase::select_table(sql, {{QStringLiteral(":wettkampf_id"), wettkampf_id}})
        .value_or(KovraDatabase::Table());
}

} // namespace

QString StartListDocuments::lauf_1(const EventHeading &kopf, const QString &wettkampf_text, int modus,
                                     int f_wert, const QList<StartListRow> &zeilen,
                                     const QMap<int, QString> &gruppen)
{
    // With 0 rows per piece the first piece is taken as the whole document.
    return lauf_1_teile(kopf, wettkampf_text, modus, f_wert, zeilen, gruppen, 0).first();
}

QStringList StartListDocuments::lauf_1_teile(const EventHeading &kopf, const QString &wettkampf_text,
                                               int modus, int f_wert, const QList<StartListRow> &zeilen,
                                               const QMap<int, QString> &gruppen, int zeilen_je_teil)
{
    // An f_wert of 0 drops the Code and Punkte columns, from the header as well as from the rows.
    const bool points = f_wert != 0;
    // Forerunners are collected before the table starts because they are named above it, with name
    // and club at full length; the row loop then skips them.
    QStringList forerunners;
    for (const StartListRow &zeile : zeilen)
        if (is_forerunner(zeile.startnummer))
            forerunners.append(QStringLiteral("%1 (%2)").arg(escaped(zeile.name), escaped(zeile.verein)));

    // The opening goes in through this constructor alone, whereas the closing tags are also
    // appended by hand after the last row.
    HtmlPieces teile(zeilen_je_teil, dokument_anfang, dokument_ende);
    teile.html() += head(kopf, tr("Startliste"), wettkampf_text + tr(" - 1. Durchgang"));
    if (!forerunners.isEmpty())
        teile.html() += tr("Vorläufer: ") + forerunners.join(QStringLiteral(", ")) + QStringLiteral("<hr>");
    teile.html() += QStringLiteral("</div>");
    teile.begin_table(QStringLiteral("<table align=\"center\" cellspacing=\"0\" cellpadding=\"2\">"));
    // The order here, including the two optional columns, must match the order in which `cells` is
    // filled below, or values end up under the wrong header.
    QStringList header{QStringLiteral("<th>%1</th>").arg(tr("Stnr"))};
    if (points)
        header.append(QStringLiteral("<th>%1</th>").arg(tr("Code")));
    header.append(QStringLiteral("<th align=\"left\">%1</th>").arg(tr("Name, Vorname")));
    header.append(QStringLiteral("<th>%1</th>").arg(tr("JG")));
    header.append(QStringLiteral("<th align=\"left\">%1</th>").arg(tr("Verein")));
    header.append(QStringLiteral("<th>%1</th>").arg(tr("Verband")));
    if (points)
        header.append(QStringLiteral("<th>%1</th>").arg(tr("Punkte")));
    teile.html() += header_row(header);

    // Starts as a null string, which compares equal to an empty one: if the first rows have an
    // empty group key, they get no heading.
    QString key;
    RowWriter writer;
    for (const StartListRow &zeile : zeilen) {
        if (is_forerunner(zeile.startnummer))
            continue;
        // Fetched once per starter, before the heading is written: heading and row are appended to
        // the same string and so stay together.
        QString &html = teile.row();
        const auto [group_key, group_text] = group_of(zeile, modus, gruppen);
        // Compares with the previous starter only. Classes in the order U14, U14, U16 give two
        // headings, but U14, U16, U14 would give three, so the rows must arrive with their groups
        // together.
        if (group_key != key) {
            key = group_key;
            html += heading_row(group_text);
            writer.heading();
        }
        QList<QPair<QString, QString>> cells{{right, escaped(zeile.startnummer.toString()) + nbsp}};
        if (points)
            cells.append({centre, escaped(zeile.code)});
        cells.append({{}, person(zeile.name)});
        cells.append({{}, nbsp + escaped(zeile.jahrgang.toString()) + nbsp});
        cells.append({{}, club(zeile.verein)});
        cells.append({{}, nbsp + escaped(zeile.verband) + nbsp});
        if (points)
            cells.append({right, points_text(zeile.punkte)});
        html += writer.row(cells);
    }
    teile.html() += QStringLiteral("</table>") + dokument_ende;
    return teile.pieces();
}

QString StartListDocuments::verteilliste(const EventHeading &kopf, const QString &wettkampf_text,
                                           const QList<StartListRow> &zeilen)
{
    return verteilliste_teile(kopf, wettkampf_text, zeilen, 0).first();
}

QStringList StartListDocuments::verteilliste_teile(const EventHeading &kopf, const QString &wettkampf_text,
                                                     const QList<StartListRow> &zeilen, int zeilen_je_teil)
{
    // Built once and repeated on every club's page.
    const QString header = header_row({QStringLiteral("<th>%1</th>").arg(tr("Stnr.")),
                                       QStringLiteral("<th align=\"left\">%1</th>").arg(tr("Name, Vorname")),
                                       QStringLiteral("<th>%1</th>").arg(tr("JG")),
                                       QStringLiteral("<th align=\"left\">%1</th>").arg(tr("Verein")),
                                       QStringLiteral("<th>%1</th>").arg(tr("Verband"))});
    HtmlPieces teile(zeilen_je_teil, dokument_anfang, dokument_ende);
    // Empty until the first row, which keeps "no club yet" apart from a club with an empty name;
    // the latter gets its page too.
    std::optional<QString> current;
    for (const StartListRow &zeile : zeilen) {
        // Spellings that differ only in case share one page, headed by the spelling that comes
        // first. Rows of a club must be adjacent, or it gets a second page.
        if (!current || current->compare(zeile.verein, Qt::CaseInsensitive) != 0) {
            // The break stands between two clubs, not after each one, so the last page is not
            // followed by an empty one.
            if (current)
                teile.html() += QStringLiteral("</table><p style=\"page-break-after: always;\"></p>");
            current = zeile.verein;
            teile.html() += QStringLiteral("<div align=\"center\">%1<h2>%2<br>%3</h2><h3>%4</h3><hr></div>")
                                .arg(event_heading(kopf), tr("Startnummern-Verteilliste"), escaped(zeile.verein),
                                     escaped(wettkampf_text));
            teile.begin_table(QStringLiteral("<table align=\"center\" cellspacing=\"0\" cellpadding=\"2\">"));
            teile.html() += header;
        }
        // The club column repeats the name in its shortened form, while the page heading carries
        // it in full.
        teile.row() += QStringLiteral("<tr><td align=\"right\">%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td></tr>")
                             .arg(escaped(zeile.startnummer.toString()), person(zeile.name),
                                  escaped(zeile.jahrgang.toString()), club(zeile.verein), escaped(zeile.verband));
    }
    // Without rows no table was opened, and the document consists of its opening and closing tags.
    if (current)
        teile.html() += QStringLiteral("</table>");
    teile.html() += dokument_ende;
    return teile.pieces();
}

QString StartListDocuments::lauf_2(const EventHeading &kopf, const QString &wettkampf_text,
                                     Reihenfolge order, const QList<Run2Row> &zeilen)
{
    return lauf_2_teile(kopf, wettkampf_text, order, zeilen, 0).first();
}

QStringList StartListDocuments::lauf_2_teile(const EventHeading &kopf, const QString &wettkampf_text,
                                               Reihenfolge order, const QList<Run2Row> &zeilen, int zeilen_je_teil)
{
    // Any order named in neither condition gives one continuous table without headings.
    const bool by_class = order == Reihenfolge::StartnummernProKlasse || order == Reihenfolge::ZeitenProKlasse;
    const bool by_sex = order == Reihenfolge::Fis30 || order == Reihenfolge::Fis15 || order == Reihenfolge::Nur30
        || order == Reihenfolge::Nur15;
    HtmlPieces teile(zeilen_je_teil, dokument_anfang, dokument_ende);
    teile.html() += head(kopf, tr("Startliste"), wettkampf_text + tr(" - 2. Durchgang")) + QStringLiteral("</div>");
    teile.begin_table(QStringLiteral("<table style=\"margin: 0px; margin-left: 10px;\" cellspacing=\"0\""
                                          " cellpadding=\"2\">"));
    teile.html() += header_row({QStringLiteral("<th>%1</th>").arg(tr("Stnr.")),
                                QStringLiteral("<th align=\"left\">%1</th>").arg(tr("Name, Vorname")),
                                QStringLiteral("<th>%1</th>").arg(tr("JG")),
                                QStringLiteral("<th align=\"left\">%1</th>").arg(tr("Verein")),
                                QStringLiteral("<th>%1</th>").arg(tr("Verband")),
                                QStringLiteral("<th>%1</th>").arg(tr("Zeit"))});
    std::optional<QString> key;
    RowWriter writer;
    for (const Run2Row &zeile : zeilen) {
        // A heading goes with the row after it; one that only forerunners follow stands alone.
        QString &html = is_forerunner(zeile.startnummer) ? teile.html() : teile.row();
        if (by_class || by_sex) {
            const QString row_key = by_class ? zeile.altersklasse : zeile.geschlecht;
            // An empty optional differs from every string, so the first row gets its heading even
            // when its class or sex is empty.
            if (row_key != key) {
                key = row_key;
                html += heading_row(row_key);
                writer.heading();
            }
        }
        // Comes after the heading step, so a forerunner can open a group. The next starter of that
        // group then gets no second heading, but still the line above its cells, as the writer
        // stays armed until it writes a row.
        if (is_forerunner(zeile.startnummer))
            continue;
        // Without a valid first-run time the state text itself takes the place of the time.
        const QString time = zeile.zeit_1_gueltig == Kovra::RunnerState::OK
            ? KovraDatabase::time_from_splitseconds(zeile.zeit_1, QStringLiteral("centi"))
            : zeile.zeit_1_gueltig;
        html += writer.row({{right, escaped(zeile.startnummer.toString()) + nbsp + nbsp},
                            {{}, person(zeile.name)},
                            {{}, nbsp + nbsp + escaped(zeile.jahrgang.toString()) + nbsp + nbsp},
                            {{}, club(zeile.verein)},
                            {centre, escaped(zeile.verband)},
                            {right, nbsp + nbsp + escaped(time)}});
    }
    teile.html() += QStringLiteral("</table>") + dokument_ende;
    return teile.pieces();
}

std::optional<EventHeading> StartListDocuments::veranstaltung(int veranstaltungs_id)
{
    const auto rows = KovraDatabase::select_table(
        QStringLiteral("SELECT bezeichnung, ort, datum_von FROM veranstaltungen WHERE id = :id"),
        {{QStringLiteral(":id"), veranstaltungs_id}});
    // A failed query and an unknown id look the same to the caller.
    if (!rows || rows->rows.isEmpty())
        return std::nullopt;
    const QVariantList &values = rows->rows.first();
    // Only the first ten characters are parsed, so a stored "2024-03-09 00:00:00" is read as well
    // as "2024-03-09". Other formats give an invalid date.
    return EventHeading{values.value(rows->column(QStringLiteral("bezeichnung"))).toString(),
                        values.value(rows->column(QStringLiteral("ort"))).toString(),
                        QDate::fromString(values.value(rows->column(QStringLiteral("datum_von"))).toString().left(10),
                                          QStringLiteral("yyyy-MM-dd"))};
}

QList<StartListRow> StartListDocuments::zeilen_lauf_1(int wettkampf_id, int modus)
{
    // One mode sorts by bib alone. The others put bibs that begin with a letter first ("V1" sorts
    // as 0, "12" as 1), then follow the start position, with bib and name settling ties. The text
    // goes into the SQL through arg(), so it must stay a fixed string and not carry input.
    const QString order = modus == int(Kovra::Startreihenfolge::nur_sr_gleiche_zusammen)
        ? QStringLiteral("v.startnummer")
        : QStringLiteral("CASE WHEN substr(v.startnummer, 1, 1) GLOB '[A-Za-z]' THEN 0 ELSE 1 END,"
                         " v.startposition_1, v.startnummer, v.name COLLATE deutsch");
    // The LEFT JOIN keeps starters without a matching age class row; their startreihenfolge_a is
    // null. The `deutsch` collation must be registered on the connection.
    const KovraDatabase::Table rows = rows_of(QStringLiteral(R"(
SELECT v.startnummer, v.wettkampf_altersklasse, v.name, v.jahrgang, v.verein, v.verband,
    lower(v.geschlecht) AS geschlecht, v.punkte, v.code, wak.startreihenfolge_a
FROM v_startliste v
LEFT JOIN wettkampf_altersklassen wak ON wak.id = v.wettkampf_altersklassen_id
WHERE v.wettkampf_id = :wettkampf_id
ORDER BY %1
)")
                                                  .arg(order),
                                              wettkampf_id);
    const auto column = [&rows](const char *name) { return rows.column(QString::fromLatin1(name)); };
    // Positions are looked up once, by name, so that the SELECT can be reordered without touching
    // the loop.
    const int startnummer = column("startnummer"), altersklasse = column("wettkampf_altersklasse"),
              name = column("name"), jahrgang = column("jahrgang"), verein = column("verein"),
              verband = column("verband"), geschlecht = column("geschlecht"), punkte = column("punkte"),
              code = column("code"), startreihenfolge_a = column("startreihenfolge_a");
    QList<StartListRow> zeilen;
    zeilen.reserve(rows.rows.size());
    // The values are matched by position, so their order has to follow StartListRow; swapping two
    // of the same type would still compile.
    for (const QVariantList &v : rows.rows)
        zeilen.append({v.value(startnummer), v.value(altersklasse).toString(), v.value(name).toString(),
                       v.value(jahrgang), v.value(verein).toString(), v.value(verband).toString(),
                       v.value(geschlecht).toString(), v.value(punkte), v.value(code).toString(),
                       v.value(startreihenfolge_a)});
    return zeilen;
}

QList<StartListRow> StartListDocuments::zeilen_verteilliste(int wettkampf_id)
{
    // Sorting by club first puts each club's rows next to each other, as verteilliste_teile needs
    // them.
    const KovraDatabase::Table rows = rows_of(QStringLiteral("SELECT startnummer, name, jahrgang, verein, verband"
                                                             " FROM v_startliste WHERE wettkampf_id = :wettkampf_id"
                                                             " ORDER BY verein COLLATE deutsch, startnummer"),
                                              wettkampf_id);
    const auto column = [&rows](const char *name) { return rows.column(QString::fromLatin1(name)); };
    const int startnummer = column("startnummer"), name = column("name"), jahrgang = column("jahrgang"),
              verein = column("verein"), verband = column("verband");
    QList<StartListRow> zeilen;
    zeilen.reserve(rows.rows.size());
    for (const QVariantList &v : rows.rows) {
        // Only the five fields the club list prints are filled; the rows are not meant for lauf_1,
        // which also reads class, sex, points and code.
        StartListRow zeile;
        zeile.startnummer = v.value(startnummer);
        zeile.name = v.value(name).toString();
        zeile.jahrgang = v.value(jahrgang);
        zeile.verein = v.value(verein).toString();
        zeile.verband = v.value(verband).toString();
        zeilen.append(zeile);
    }
    return zeilen;
}

QList<Run2Row> StartListDocuments::zeilen_lauf_2(int wettkampf_id)
{
    // The first-run results are embedded as a subquery. The text around it does not mention
    // :wettkampf_id, so the limit to one race has to come from the embedded statement. The inner
    // join drops starters without an entry for run 2, and positions from 9999 upwards are left
    // out.
    const KovraDatabase::Table rows = rows_of(QStringLiteral(R"(
SELECT e.startnummer, e.name, e.jahrgang, e.verein, e.verband, e.altersklasse, lower(e.geschlecht) AS geschlecht,
    e.zeit_1, e.zeit_1_gueltig
FROM (%1) e
JOIN startreihenfolge sr ON sr.starter_id = e.starter_id AND sr.lauf = 2
WHERE sr.startposition < 9999
ORDER BY sr.startposition
)")
                                                  .arg(lauf_1_ergebnisse_sql()),
                                              wettkampf_id);
    const auto column = [&rows](const char *name) { return rows.column(QString::fromLatin1(name)); };
    const int startnummer = column("startnummer"), name = column("name"), jahrgang = column("jahrgang"),
              verein = column("verein"), verband = column("verband"), altersklasse = column("altersklasse"),
              geschlecht = column("geschlecht"), zeit_1 = column("zeit_1"), zeit_1_gueltig = column("zeit_1_gueltig");
    QList<Run2Row> zeilen;
    zeilen.reserve(rows.rows.size());
    for (const QVariantList &v : rows.rows)
        zeilen.append({v.value(startnummer), v.value(name).toString(), v.value(jahrgang), v.value(verein).toString(),
                       v.value(verband).toString(), v.value(altersklasse).toString(), v.value(geschlecht).toString(),
                       v.value(zeit_1), v.value(zeit_1_gueltig).toString()});
    return zeilen;
}

// A value that is not a number becomes 0, and with 0 lauf_1_teile leaves out the code and points
// columns.
int StartListDocuments::f_wert(int wettkampf_id)
{
    return KovraDatabase::select_one_field(QStringLiteral("SELECT f_wert FROM wettkaempfe WHERE id = :id"),
                                           {{QStringLiteral(":id"), wettkampf_id}})
        .toInt();
}
