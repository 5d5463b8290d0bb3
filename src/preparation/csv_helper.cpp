/*
 * Reads a participant list from a delimited text or a spreadsheet, checks its rows and stores them
 * as competitors, with bibs and start positions if wanted. Both readers map the header first and
 * then feed rows to one Einleser, which collects records and problems; a single bad row refuses
 * the file. The caller then settles the open questions into a plan, and storing needs that plan
 * together with the checked file. Storing stages the records in a temporary table and moves them
 * over set-based inside one transaction, so a refused row or a cancel before the commit imports
 * nothing.
 */
#include "preparation/csv_helper.h"

#include "core/exceptions.h"
#include "core/helper.h"
#include "core/q_worker.h"
#include "database/database.h"
#include "database/transaction.h"
#include "preparation/import_support.h"
#include "preparation/spreadsheet.h"
#include "preparation/text_encoding.h"

#include <QDate>
#include <QFileInfo>
#include <QStringDecoder>
#include <QtDebug>

#include <algorithm>
#include <array>
#include <climits>

namespace {

// One target column and the header names accepted for it. The position of an entry in spalten()
// has to match its value in the enum Ziel, because lookups go by index.
struct Spalte
{
    // The target's own name. For an optional target it goes into ParticipantsFile::spalten, and
    // for those in kOptionaleSpalten it is also the column name used in the SQL.
    QString ziel;
    // Names in order of preference, in lower case, since map_header lower-cases the file's cells
    // before comparing.
    QStringList namen;
    // A file without a required column is refused in map_header; an absent optional column reads
    // as an empty cell in each row.
    bool pflicht = false;
};

// These three names are shared by the column table and by the later questions to the file, so that
// both sides use the same spelling.
const QString kStartnummer = QStringLiteral("startnummer");
const QString kStartposition = QStringLiteral("startposition");
const QString kDisziplinen = QStringLiteral("disziplinen");

// The target columns, in the order of spalten().
enum Ziel {
    // The first five values are the required columns: the check for unfilled cells in
    // Einleser::zeile runs from Name to Verein and relies on their being adjacent.
    Name,
    Vorname,
    Jahrgang,
    Geschlecht,
    Verein,
    Verband,
    Disziplinen,
    Handy,
    Email,
    Code,
    StartpassNr,
    Startnummer,
    Startposition,
    // The number of targets, which sizes Kopf::position and bounds the loops over spalten(). It
    // has to stay last.
    ZielAnzahl
};

// The target columns in their order, each with the header names that stand for it.
const QList<Spalte> &spalten()
{
    // "gruppe" stands for both club and association. A file with "Verein" and "Gruppe" gets the
    // club from the first and the association from the second; a file with "Gruppe" and none of
    // the other names fills both targets from that one column.
    static const QList<Spalte> list{
        {"name", {"name", "nachname"}, true},
        {"vorname", {"vorname"}, true},
        {"jahrgang", {"jahrgang", "jg"}, true},
        {"geschlecht", {"geschlecht", "m/w"}, true},
        {"verein", {"verein", "gruppe", "team"}, true},
        {"verband", {"verband", QStringLiteral("verbandskürzel"), "nation", "firma", "gruppe"}, false},
        {kDisziplinen, {"disziplinen"}, false},
        {"handy", {"tel", "telefon", "handy", "mobil", "melder-telefon", "melder-mobil"}, false},
        {"email", {"e-mail", "email", "melder-email"}, false},
        {"code", {"dsv-id", "fis-id", "code", "fis-code-nr."}, false},
        {"startpass_nr", {"startpass_nr", "startpass-nr", "startpass"}, false},
        {kStartnummer, {"startnummer", "startnr", "startnr."}, false},
        {kStartposition, {"startposition", "startpos", "startpos.", "startreihenfolge"}, false},
    };
    return list;
}

// Optional competitor columns, written when the file has them.
const QStringList kOptionaleSpalten{"verband", "handy", "email", "code", "startpass_nr"};

// The lowest accepted year of birth; the highest is the current year, taken when the Einleser is
// created.
constexpr int kErsterJahrgang = 1900;
// Also the upper limit for start positions, which go through the same number_or_problem.
constexpr int kHoechsteStartnummer = 9999;
// Rows listed in the error of a refused file.
constexpr int kGezeigteZeilen = 10;
// The worker reports and checks for Abbrechen every so many rows.
constexpr int kSchritt = 500;

// Fields of one line as views into it; a field may be enclosed in double quotes, a doubled quote
// standing for one: the fields of such a line are kept in `unquoted`, which the views then show.
QList<QStringView> split_fields(QStringView line, QChar delimiter, QStringList &unquoted)
{
    // The result owns no text. Without a quote in the line the views point into `line`, otherwise
    // into `unquoted`, and the next call with the same buffer makes those earlier views invalid.
    QList<QStringView> fields;
    // The common case without quotes copies nothing. "a;;b" gives "a", an empty field and "b"; an
    // empty line gives one empty field.
    if (!line.contains(u'"')) {
        qsizetype start = 0;
        for (qsizetype at = line.indexOf(delimiter); at >= 0; at = line.indexOf(delimiter, start)) {
            fields.append(line.sliced(start, at - start));
            start = at + 1;
        }
        fields.append(line.sliced(start));
        return fields;
    }
    // With quotes the text of a field can differ from the text of the line, so each field is built
    // character by character. For example "a;b";"c""d" gives the two fields a;b and c"d.
    unquoted.clear();
    QString field;
    bool quoted = false;
    // True until the current field has its first character. A quote opens a quoted field there and
    // nowhere else, so 5" stays as it is written.
    bool field_start = true;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        // Inside quotes the delimiter is ordinary text. Two quotes in a row give one and skip the
        // second, a single one ends the quoted part, and text after it is still added to the
        // field. An open quote runs to the end of the line.
        if (quoted) {
            if (c != u'"')
                field.append(c);
            else if (i + 1 < line.size() && line.at(i + 1) == u'"')
                field.append(line.at(++i));
            else
                quoted = false;
        } else if (c == delimiter) {
            unquoted.append(field);
            field.clear();
            field_start = true;
            continue;
        } else if (c == u'"' && field_start) {
            quoted = true;
        } else {
            field.append(c);
        }
        field_start = false;
    }
    // The last field has no delimiter after it, so it is added here.
    unquoted.append(field);
    // The views are taken after the list is complete, when no further append can move or change
    // the strings.
    for (const QString &f : std::as_const(unquoted))
        fields.append(f);
    return fields;
}

// Deep copies, for fields that have to outlive the line or the buffer they were split from, such
// as the header's cells.
QStringList strings_of(const QList<QStringView> &views)
{
    QStringList strings;
    strings.reserve(views.size());
    for (const QStringView view : views)
        strings.append(view.toString());
    return strings;
}

// The reverse of strings_of, but without copying: the views are valid as long as `strings` lives
// unchanged.
QList<QStringView> views_of(const QStringList &strings)
{
    QList<QStringView> views;
    views.reserve(strings.size());
    for (const QString &string : strings)
        views.append(string);
    return views;
}

// Puts the list of expected columns before the specific reason, so that each refusal of a header
// also tells the user what a valid one looks like.
QString header_error(const QString &specific)
{
    return tr("Die erste Zeile der Datei entspricht nicht dem erwarteten Format.") + u'\n'
           + tr("Erwartet werden (Komma-, Semikolon- oder Tab-getrennt) mindestens folgende Spalten:") + u'\n'
           + QStringLiteral("Name,Vorname,Jahrgang,Geschlecht,Verein") + u'\n'
           + tr("(auch als Nachname, JG, M/W, Gruppe oder Team; dazu wahlweise Verband, Disziplinen, Telefon, "
                "E-Mail, Code, Startpass, Startnummer und Startposition)")
           + QStringLiteral("\n\n") + specific;
}

// The header after mapping: where each target column stands in the rows of this file.
struct Kopf
{
    // The header's cells as the file has them, for naming a column in an error.
    QStringList zellen;
    // The position of each target column's cell, -1 when the file lacks it.
    std::array<qsizetype, ZielAnzahl> position{};

    bool has(int ziel) const { return position[ziel] >= 0; }
    // For a target the file lacks, the position -1 is out of range and value() gives an empty
    // string.
    QString name(int ziel) const { return zellen.value(position[ziel]); }
};

// The first checks, on the whole first line lower-cased.
void check_header_line(const QString &line)
{
    // A rough test before the delimiter is known. "vorname" also contains "name", so passing it
    // does not prove that the name column exists; map_header decides that by comparing whole
    // cells.
    if (line.isEmpty())
        throw KovraApplicationError(header_error(tr("Die erste Zeile der Datei ist leer")));
    if (!line.contains(QLatin1String("name")))
        throw KovraApplicationError(header_error(
            tr("Die erste Zeile der Datei enthält nicht das Pflichtfeld \"Name\" (oder name/NAME)")));
}

// `cells` as the file has them.
Kopf map_header(const QStringList &cells)
{
    Kopf kopf;
    kopf.zellen = cells;
    // All targets start as absent. The array's default of 0 would otherwise point each of them at
    // the first column.
    kopf.position.fill(-1);
    QStringList lower;
    for (const QString &cell : cells)
        lower.append(cell.toLower());
    QStringList fehlend;
    for (int ziel = 0; ziel < ZielAnzahl; ++ziel) {
        const Spalte &spalte = spalten().at(ziel);
        // The order of the accepted names decides, not the order of the columns in the file. With
        // the header "Gruppe,Verein" the club takes position 1, because "verein" is tried before
        // "gruppe".
        for (const QString &name : spalte.namen) {
            // Whole cells are compared, and when a name occurs twice the leftmost cell is used.
            const qsizetype index = lower.indexOf(name);
            if (index >= 0) {
                kopf.position[ziel] = index;
                break;
            }
        }
        if (spalte.pflicht && !kopf.has(ziel))
            fehlend.append(spalte.ziel);
    }
    // Thrown after all targets were looked up, so that the user sees the missing columns together
    // and not one per attempt.
    if (!fehlend.isEmpty())
        throw KovraApplicationError(header_error(tr("Pflichtfelder fehlen: ") + fehlend.join(QStringLiteral(", "))));
    return kopf;
}

// The header line alone decides for the whole file. The semicolon is tried first: a header such as
// "Name;Vorname;Verein, Ort" is split at semicolons although it contains a comma.
QChar delimiter_of(const QString &line)
{
    if (line.contains(u';'))
        return u';';
    if (line.contains(u','))
        return u',';
    if (line.contains(u'\t'))
        return u'\t';
    throw KovraApplicationError(
        header_error(tr("Das Spalten-Trennzeichen konnte nicht erkannt werden (erlaubt: , ; TAB)")));
}

// Quotes a value for an error message, cut to 40 characters with an ellipsis so that a runaway
// cell cannot fill the message box.
QString shown(QStringView value)
{
    constexpr int longest = 40;
    return u'"' + (value.size() > longest ? value.left(longest).toString() + QStringLiteral("…") : value.toString())
           + u'"';
}

// A whole number from `lowest` to `highest` (blanks around it allowed); nothing otherwise.
std::optional<int> whole_number(QStringView text, int lowest, int highest)
{
    const QStringView trimmed = text.trimmed();
    // Requiring digits throughout refuses signs, decimals and inner blanks: "+5", "1985.0" and "19
    // 85" give nothing, while " 1985 " gives 1985.
    if (trimmed.isEmpty() || !std::all_of(trimmed.cbegin(), trimmed.cend(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    // `ok` is false when the digits exceed the range of int, so an overlong number is refused like
    // one outside the limits.
    if (!ok || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

// Builds the checked records from the rows of the file, and the list of what is wrong with them.
class Einleser
{
public:
    // `progress` may be null, in which case nothing is reported and a cancel is not looked for.
    // The year limit is fixed here so that it cannot change while one file is read.
    Einleser(const QString &path, WorkerProgress *progress)
        : m_progress(progress), m_letzter_jahrgang(QDate::currentDate().year())
    {
        m_datei.path = path;
    }

    // Has to be called once, before the first zeile(): the rows are read through the positions
    // stored here.
    void kopf(const Kopf &kopf)
    {
        m_kopf = kopf;
        // Only optional columns are listed. The required ones need no entry, since map_header has
        // refused a file lacking one of them.
        for (int ziel = 0; ziel < ZielAnzahl; ++ziel)
            if (!spalten().at(ziel).pflicht && kopf.has(ziel))
                m_datei.spalten.append(spalten().at(ziel).ziel);
    }

    // One record; `line` is the text of a delimited file's line (empty for a spreadsheet, whose
    // rows may end early).
    void zeile(int nummer, const QList<QStringView> &fields, QStringView line = {})
    {
        // A row such as ";;;;" is skipped without an error. A cell holding blanks is not empty in
        // this test, so a row of blanks goes on and is reported for its unfilled required cells.
        if (std::all_of(fields.cbegin(), fields.cend(), [](QStringView f) { return f.isEmpty(); }))
            return;
        // Skipped rows do not count towards the interval, but the reported number is the row's
        // place in the file, so the progress stays in step with the total.
        if (m_progress && ++m_gelesen % kSchritt == 0) {
            m_progress->check();
            m_progress->report(nummer, m_zeilen);
        }
        QStringList probleme;
        // A shorter line probably lost or merged a delimiter, so its cells cannot be assigned
        // reliably. Further fields beyond the header are ignored. Spreadsheet rows pass no line
        // and so escape this test.
        if (!line.isEmpty() && fields.size() < m_kopf.zellen.size()) {
            fehler(nummer, {tr("Die Zeile entspricht nicht dem erwarteten Format ({found} statt {expected} Spalten): "
                               "{line}")
                                .replace("{found}", QString::number(fields.size()))
                                .replace("{expected}", QString::number(m_kopf.zellen.size()))
                                .replace("{line}", shortened(line))},
                   false);
            return;
        }
        // A missing column and a row that ends early both give an empty view, so the checks below
        // need no case for either.
        const auto cell = [&](int ziel) { return m_kopf.has(ziel) ? fields.value(m_kopf.position[ziel]) : QStringView(); };
        // Names the column as the file's header spells it, so that the user can find it.
        const auto problem = [&](int ziel, const QString &text) {
            probleme.append(tr("Spalte \"{column}\": ").replace("{column}", m_kopf.name(ziel)) + text);
        };
        // Blanks alone do not count as filled.
        for (int ziel = Name; ziel <= Verein; ++ziel)
            if (cell(ziel).trimmed().isEmpty())
                problem(ziel, tr("Pflichtfeld nicht gefüllt"));

        Teilnehmer t;
        t.zeile = nummer;
        t.name = cell(Name).toString();
        t.vorname = cell(Vorname).toString();
        t.verein = cell(Verein).toString();
        const QStringView jahrgang = cell(Jahrgang);
        // A blank year was already reported as unfilled above; the second branch leaves it out so
        // that one cell does not get two messages.
        if (const std::optional<int> year = whole_number(jahrgang, kErsterJahrgang, m_letzter_jahrgang))
            t.jahrgang = *year;
        else if (!jahrgang.trimmed().isEmpty())
            problem(Jahrgang, tr("{value} ist kein Jahrgang (erwartet: ganze Zahl von {from} bis {to})")
                                    .replace("{value}", shown(jahrgang))
                                    .replace("{from}", QString::number(kErsterJahrgang))
                                    .replace("{to}", QString::number(m_letzter_jahrgang)));
        // Letter case and surrounding blanks are ignored, and "f" is stored as "w", so the record
        // holds "m" or "w".
        const QStringView geschlecht = cell(Geschlecht).trimmed();
        if (geschlecht.compare(u"m", Qt::CaseInsensitive) == 0)
            t.geschlecht = QStringLiteral("m");
        else if (geschlecht.compare(u"w", Qt::CaseInsensitive) == 0 || geschlecht.compare(u"f", Qt::CaseInsensitive) == 0)
            t.geschlecht = QStringLiteral("w");
        else if (!geschlecht.isEmpty())
            problem(Geschlecht, tr("{value} ist kein Geschlecht (erwartet: m, w oder f)")
                                    .replace("{value}", shown(cell(Geschlecht))));
        // A control character in a text field hints at a wrongly decoded file. The number, year
        // and sex columns are left out because their values are checked directly.
        for (const int ziel : {Name, Vorname, Verein, Verband, Disziplinen, Handy, Email, Code, StartpassNr}) {
            // The position of the first control character, negative when there is none. Its code
            // is shown with at least four hexadecimal digits, so the character 0x9C appears as
            // U+009C.
            const qsizetype at = TextEncoding::first_control(cell(ziel));
            if (at >= 0)
                problem(ziel, tr("{value} enthält das Steuerzeichen U+{code}; die Datei ist wohl in einer anderen "
                                 "Kodierung gespeichert")
                                  .replace("{value}", shown(cell(ziel)))
                                  .replace("{code}", QStringLiteral("%1").arg(cell(ziel).at(at).unicode(), 4, 16,
                                                                              QLatin1Char('0')).toUpper()));
        }
        t.startnummer = number_or_problem(cell(Startnummer), Startnummer, tr("keine Startnummer"), problem);
        t.startposition = number_or_problem(cell(Startposition), Startposition, tr("keine Startposition"), problem);
        // The problems of a row are collected first and reported together, and the row counts as
        // one bad row however many there are.
        if (!probleme.isEmpty()) {
            fehler(nummer, probleme, true);
            return;
        }
        // An empty cell stands for no value.
        const auto optional = [&](int ziel) {
            const QStringView value = cell(ziel);
            return value.isEmpty() ? QString() : value.toString();
        };
        t.verband = optional(Verband);
        if (t.verband == QLatin1String("RKMLN"))
            t.verband = QStringLiteral("RKM");
        t.disziplinen = optional(Disziplinen);
        t.handy = optional(Handy);
        t.email = optional(Email);
        t.code = optional(Code);
        t.startpass_nr = optional(StartpassNr);
        // Good rows are still collected after a bad one, though ergebnis() then throws and does
        // not hand them out.
        m_datei.teilnehmer.append(std::move(t));
    }

    // Used for the progress display alone. It is called for text files, whose line count is known
    // beforehand; otherwise the total stays 0.
    void set_total(int zeilen) { m_zeilen = zeilen; }

    // Whether the cells at `index` of a row go into a record.
    bool reads_column(qsizetype index) const
    {
        // Absent targets hold -1, which no real column index equals.
        return std::find(m_kopf.position.cbegin(), m_kopf.position.cend(), index) != m_kopf.position.cend();
    }

    bool is_year_column(qsizetype index) const { return m_kopf.position[Jahrgang] == index; }

    // The checked file; throws the list of bad rows when there are any.
    ParticipantsFile ergebnis() const
    {
        // A file without any data row also ends up here and gives an empty list of competitors.
        if (m_fehlerhaft == 0)
            return m_datei;
        QString text = m_fehlerhaft == 1 ? tr("Die Datei enthält eine Zeile mit ungültigen Werten; es wurde nichts "
                                              "importiert:")
                                         : tr("Die Datei enthält {n} Zeilen mit ungültigen Werten; es wurde nichts "
                                              "importiert:")
                                               .replace("{n}", QString::number(m_fehlerhaft));
        text += QStringLiteral("\n\n") + m_liste.join(u'\n');
        // With 12 bad rows the message describes the first 10 and ends with "… und 2 weitere
        // Zeilen."
        if (m_fehlerhaft > kGezeigteZeilen)
            text += u'\n' + tr("… und {n} weitere Zeilen.").replace("{n}", QString::number(m_fehlerhaft - kGezeigteZeilen));
        throw KovraApplicationError(text);
    }

private:
    // Shared by bib and start position. The callback is a template parameter because it is the
    // local lambda of zeile().
    template <class Problem>
    static int number_or_problem(QStringView text, int ziel, const QString &what, const Problem &problem)
    {
        // 0 stands for "no number". It lies outside the accepted 1 to 9999, and the SQL that
        // stores starters and positions filters with "> 0".
        if (text.trimmed().isEmpty())
            return 0;
        if (const std::optional<int> number = whole_number(text, 1, kHoechsteStartnummer))
            return *number;
        problem(ziel, tr("{value} ist {what} (erwartet: ganze Zahl von 1 bis {to} oder leer)")
                          .replace("{value}", shown(text))
                          .replace("{what}", what)
                          .replace("{to}", QString::number(kHoechsteStartnummer)));
        // This value is not stored, since the reported problem makes zeile() drop the row.
        return 0;
    }

    // Counts one bad row and lists its problems. `einzeln` is true for problems of single columns,
    // giving "Zeile 7, Spalte ...", and false for one concerning the whole line, giving "Zeile 7:
    // ...".
    void fehler(int nummer, const QStringList &probleme, bool einzeln)
    {
        // Rows after the tenth are still counted, because ergebnis() states the total and how many
        // are not shown.
        if (++m_fehlerhaft > kGezeigteZeilen)
            return;
        const QString zeile = tr("Zeile {n}").replace("{n}", QString::number(nummer));
        for (const QString &p : probleme)
            m_liste.append(zeile + (einzeln ? QStringLiteral(", ") : QStringLiteral(": ")) + p);
    }

    WorkerProgress *m_progress;
    const int m_letzter_jahrgang;
    Kopf m_kopf;
    ParticipantsFile m_datei;
    // Non-empty rows so far, counted only when there is a progress object.
    int m_gelesen = 0;
    int m_zeilen = 0;
    int m_fehlerhaft = 0;
    // The message lines for the first bad rows. There may be more of them than rows, since one row
    // can have several problems.
    QStringList m_liste;
};

// Tries strict UTF-8 first, then the detector's guess, then Mac Roman for files with bare CR line
// ends. Throws when none of them gives text without control characters.
QString decoded_text(const QString &path)
{
    const QByteArray content = read_import_file(path, CsvHelper::max_file_bytes, tr("Teilnehmerliste"));
    // Most files are UTF-8: those are taken as they are, without asking the detector.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString as_utf8 = utf8.decode(content);
    // Latin text in UTF-16 can pass as valid UTF-8: "N" is stored as the bytes 4E 00, which decode
    // to "N" and a null character. The null test sends such files on to the detector.
    if (!utf8.hasError() && !as_utf8.contains(QChar::Null)) {
        qInfo().noquote() << QStringLiteral("Zeichenkodierung von %1: UTF-8").arg(path);
        return as_utf8;
    }
    const TextEncodingGuess guess = TextEncoding::guess(content);
    qInfo().noquote() << QStringLiteral("Zeichenkodierung von %1: %2 (Anteil unlesbarer Zeichen %3)")
                             .arg(path, QString::fromLatin1(guess.encoding))
                             .arg(guess.mess_ratio);
    // A character of UTF-16 takes two bytes (UTF-32 four): a file with a byte more was cut off.
    const QByteArray encoding = guess.encoding.toUpper();
    const int unit = encoding.startsWith("UTF-16") ? 2 : encoding.startsWith("UTF-32") ? 4 : 1;
    // Checked before decoding, so that a cut-off file is named as such: 1001 bytes of UTF-16 leave
    // a remainder of 1.
    if (content.size() % unit != 0)
        throw KovraApplicationError(tr("Die Datei {file} ist als {encoding} gespeichert, aber ihr letztes Zeichen ist "
                                       "abgeschnitten: Sie ist unvollständig. Es wurde nichts importiert.")
                                        .replace("{file}", QFileInfo(path).fileName())
                                        .replace("{encoding}", QString::fromLatin1(guess.encoding)));
    std::optional<QString> text;
    // A guess of UTF-8 is of no use here, as that decoding was already rejected above. Without a
    // usable guess `text` stays empty, which leads to the last error below.
    if (!guess.encoding.isEmpty() && !guess.is_utf8() && guess.mess_ratio < 0.25) {
        QStringDecoder decoder(guess.encoding.constData());
        text = decoder.decode(content);
        // Null characters do not occur in a participant list, so they show that the guess was
        // wrong and the result is discarded.
        if (text->contains(QChar::Null))
            text.reset();
    }
    // From here on `readable` implies that `text` holds a value; the Mac Roman comparison and the
    // return below rely on this when they dereference it.
    const bool readable = text && TextEncoding::first_control(*text) < 0;
    // A file whose lines end in CR alone comes from a Mac ("CSV (Macintosh)"), in Mac Roman, which
    // the detector takes for Latin-1 (control characters betray that) or a Central European code
    // page (the names lose their umlauts).
    if (content.contains('\r') && !content.contains('\n')) {
        const QString mac = TextEncoding::mac_roman(content);
        // Mac Roman wins when the guess gave nothing readable, or when it yields more western
        // letters than the guess did. On a tie the detector's encoding is kept.
        if (TextEncoding::first_control(mac) < 0
            && (!readable || TextEncoding::western_letters(mac) > TextEncoding::western_letters(*text))) {
            qInfo().noquote() << QStringLiteral("Zeichenkodierung von %1: Mac Roman").arg(path);
            return mac;
        }
    }
    if (readable)
        return *text;
    // Here text was decoded but contains control characters, so the message can name the supposed
    // encoding. The error after it covers files for which there is no decoded text at all.
    if (text)
        throw KovraApplicationError(
            tr("Die Datei {file} wird nicht importiert: In der Kodierung, die sie zu haben scheint ({encoding}), "
               "enthält sie Steuerzeichen; sie ist wohl anders gespeichert. Bitte die Datei als CSV in UTF-8 "
               "speichern.")
                .replace("{file}", QFileInfo(path).fileName())
                .replace("{encoding}", QString::fromLatin1(guess.encoding)));
    throw KovraApplicationError(
        tr("Die Datei {file} ist keine lesbare Textdatei: Ihre Zeichen sind weder UTF-8 noch in einer anderen "
           "erkennbaren Kodierung gespeichert. Bitte die Datei als CSV in UTF-8 speichern.")
            .replace("{file}", QFileInfo(path).fileName()));
}

// A line longer than any row of a participant list is refused before it is split or quoted.
void check_line_length(const QString &file, int number, QStringView line)
{
    if (line.size() > CsvHelper::max_line_characters)
        throw KovraApplicationError(tr("Die Zeile {n} der Datei {file} ist länger als {length} Zeichen; so lang ist "
                                       "keine Zeile einer Teilnehmerliste. Es wurde nichts importiert.")
                                        .replace("{n}", QString::number(number))
                                        .replace("{file}", file)
                                        .replace("{length}", QString::number(CsvHelper::max_line_characters)));
}

// Passes the header and then the lines of a delimited file to `einleser`. The header has to come
// first, because it fixes both the delimiter and the column positions.
void read_text(const QString &path, Einleser &einleser)
{
    QString text = decoded_text(path);
    // A byte order mark left in the text would become part of the first header cell, and "name"
    // would then not be found.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QString file = QFileInfo(path).fileName();
    TextLines lines(text);
    QStringView first;
    lines.next(first);
    check_line_length(file, 1, first);
    // The lower-case copy serves the checks and the delimiter; map_header gets the cells as
    // written, because error messages quote them.
    const QString lower = first.toString().toLower();
    check_header_line(lower);
    const QChar delimiter = delimiter_of(lower);
    QStringList unquoted;
    // strings_of copies the cells before the first data line reuses `unquoted`.
    einleser.kopf(map_header(strings_of(split_fields(first, delimiter, unquoted))));
    // Files with CRLF contain both characters once per line, so the larger count is taken and not
    // the sum. "a\r\nb\r\nc" has two of each and gives 3 with the last, unterminated line.
    einleser.set_total(int(std::min<qsizetype>(std::max(text.count(u'\n'), text.count(u'\r')) + 1, INT_MAX)));
    int number = 1;
    for (QStringView line; lines.next(line);) {
        ++number;
        if (line.isEmpty())
            continue;
        check_line_length(file, number, line);
        QList<QStringView> fields = split_fields(line, delimiter, unquoted);
        // Trailing empty fields are dropped before the limits are applied, so surplus delimiters
        // or an empty row far down are not held against the file. What is checked is the column of
        // the last filled field.
        if (number > Spreadsheet::max_rows || fields.size() > Spreadsheet::max_columns) {
            while (!fields.isEmpty() && fields.last().isEmpty())
                fields.removeLast();
            if (!fields.isEmpty())
                Spreadsheet::check_extent(file, number, int(fields.size()));
        }
        // Passing the line turns on the check for too few fields.
        einleser.zeile(number, fields, line);
    }
}

// A cell's name in the spreadsheet program ("C12"); `column` counts from 0.
QString cell_name(int row, qsizetype column)
{
    QString letters;
    // Spreadsheet letters have no zero, hence the shift by one at each step. Column 27 starts as
    // 28: 27 % 26 = 1 gives B, then 27 / 26 = 1 gives A, so with row 12 the name is "AB12".
    for (qsizetype c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + int((c - 1) % 26)));
    return letters + QString::number(row);
}

// Formula cells whose result the file does not hold, named in the refusal.
class UnreadCells
{
public:
    void add(int row, qsizetype column)
    {
        // Counting goes on after the tenth cell so that check() can say how many more there are.
        if (++m_count <= kGezeigteZeilen)
            m_names.append(cell_name(row, column));
    }

    // Refuses the file when there are any.
    void check(const QString &file) const
    {
        // Returns quietly when nothing was added, so it can be called at several points of the
        // reading.
        if (m_count == 0)
            return;
        QString names = m_names.join(QStringLiteral(", "));
        if (m_count > kGezeigteZeilen)
            names += tr(" und {n} weitere").replace("{n}", QString::number(m_count - kGezeigteZeilen));
        QString which = m_count == 1 ? tr("Die Zelle {cells} enthält eine Formel, deren Ergebnis nicht in der Datei "
                                          "gespeichert ist.")
                                     : tr("Die Zellen {cells} enthalten Formeln, deren Ergebnis nicht in der Datei "
                                          "gespeichert ist.");
        throw KovraApplicationError(Spreadsheet::not_imported(
            file, which.replace("{cells}", names) + u' '
                      + tr("Bitte die Datei in Excel oder LibreOffice öffnen und als .xlsx speichern.")));
    }

private:
    int m_count = 0;
    QStringList m_names;
};

// Reads the first sheet through two callbacks, one for the sheet itself and one per row. The row
// callback treats the first row it gets as the header and passes the others to `einleser`.
void read_spreadsheet(const QString &path, Einleser &einleser, const WorkerProgress *progress)
{
    const QString file = QFileInfo(path).fileName();
    Spreadsheet::Sheet sheet;
    // Runs a check and adds the sheet's name to its error, since a wrong header often means that
    // the list is on another sheet. It captures `sheet` by reference and so sees the name that
    // `seen` stores later.
    const auto on_first_sheet = [&sheet](const auto &check) {
        try {
            check();
        } catch (const KovraApplicationError &e) {
            throw KovraApplicationError(e.message + QStringLiteral("\n\n")
                                        + tr("Gelesen wurde das erste Tabellenblatt \"{sheet}\". Die Teilnehmerliste "
                                             "muss auf dem ersten Tabellenblatt stehen.")
                                              .replace("{sheet}", sheet.name));
        }
    };
    bool kopf_gelesen = false;
    UnreadCells unread;
    const auto seen = [&](const Spreadsheet::Sheet &first) {
        // Copied, because the name is still needed for errors after this callback has returned.
        sheet = first;
        // The office does not see a hidden sheet and would not know what was imported.
        if (first.hidden)
            throw KovraApplicationError(Spreadsheet::not_imported(
                file, tr("Ihr erstes Tabellenblatt \"{sheet}\" ist ausgeblendet. Gelesen wird nur das erste "
                         "Tabellenblatt; die Teilnehmerliste muss dort stehen. Bitte das Blatt einblenden oder die "
                         "Liste auf das erste Tabellenblatt legen.")
                          .replace("{sheet}", first.name)));
    };
    Spreadsheet::read_first_sheet(path, seen, [&](int row, const QList<Spreadsheet::Cell> &cells) {
        const bool header_row = !kopf_gelesen;
        QStringList texts;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            const Spreadsheet::Cell &cell = cells.at(i);
            // In a data row a formula without a result matters only in a column that goes into a
            // record. In the header row every cell counts, as the column positions are not known
            // yet.
            if (cell.unread && (header_row || einleser.reads_column(i)))
                unread.add(row, i);
            // A date in the year column gives its year, as a year formatted as a date shows it.
            texts.append(!header_row && cell.date.isValid() && einleser.is_year_column(i)
                             ? QString::number(cell.date.year())
                             : cell.text);
        }
        if (header_row) {
            kopf_gelesen = true;
            // Refused at once for the header; otherwise the missing text would be reported as a
            // missing column. Cells of data rows are collected and named together after the last
            // row.
            unread.check(file);
            // A sheet whose first row is empty has an empty header.
            const QStringList header = row == 1 ? texts : QStringList();
            // When the first row delivered is, say, row 3, the header is empty and
            // check_header_line throws, so no data is read without column names.
            on_first_sheet([&] {
                check_header_line(header.join(u',').toLower());
                einleser.kopf(map_header(header));
            });
            if (row == 1)
                return;
        }
        // `texts` outlives the call, so views are enough; zeile() copies what it keeps. No line is
        // passed, because a row may end before the last column.
        einleser.zeile(row, views_of(texts));
    }, progress);
    // Comes before the caller asks for ergebnis(), so a missing formula result is reported as the
    // cause and not as the unfilled cells it may leave.
    unread.check(file);
    // No row was delivered, so the header checks in the callback never ran.
    if (!kopf_gelesen)
        on_first_sheet([] { throw KovraApplicationError(header_error(tr("Das erste Tabellenblatt ist leer."))); });
}

// The questions of participant_questions share the flag false and Ja as the last value; title,
// text and the offered answers vary.
ImportQuestion frage(const QString &titel, const QString &text, QList<ImportAnswer> antworten)
{
    return {false, titel, text, std::move(antworten), ImportAnswer::Ja};
}

// The columns a competitor row writes, in the order of competitor_values: the key first, then
// sex, registered races and the optional columns the file has.
QStringList competitor_columns(const ParticipantsFile &datei)
{
    // Seven fixed columns come first. StagedParticipants starts its loop over the optional ones at
    // index 7, and competitor_values lists its values in the same order, so a new fixed column has
    // to be added in all three places.
    QStringList columns{"veranstaltungs_id", "name", "vorname", "jahrgang", "verein", "geschlecht",
                        "disziplinen_meldesystem"};
    for (const QString &column : kOptionaleSpalten)
        if (datei.has(column))
            columns.append(column);
    return columns;
}

// The rows of the file as the worker stages them, in file order: the competitor's columns, its
// bib and its start position.
QStringList staged_columns(const ParticipantsFile &datei)
{
    // The key columns and the sex must have a value. The registered races are missing from this
    // list because a competitor may have none.
    static const QStringList required{"veranstaltungs_id", "name", "vorname", "jahrgang", "verein", "geschlecht"};
    // The row number of the file is the key, which keeps file order available to the statements
    // and lets one row be addressed when a refusal is traced.
    QStringList columns{QStringLiteral("zeile INTEGER PRIMARY KEY")};
    for (const QString &column : competitor_columns(datei))
        columns << (required.contains(column) ? column + QStringLiteral(" NOT NULL") : column);
    return columns << QStringLiteral("startnummer") << QStringLiteral("startposition");
}

// The staged competitors, bibs and start positions stored as a loop over the rows in file order
// would store them, but set-based: a competitor of the same name, first name, year and club takes
// the sex and the optional columns the file has, and its registered races are appended; a bib or
// start position of a later row replaces an earlier one. Each statement runs for all rows, or for
// the one row of `zeile` (to find the row the database refuses).
class StagedParticipants
{
public:
    // Builds up to three statements. Starters are created for rows with a bib above 0, and
    // positions additionally need a start position above 0 and are stored for run 1. Without
    // `starters` the competitors alone are written.
    StagedParticipants(const ParticipantsFile &datei, const StagingTable &stage, bool starters, bool positions,
                       bool one_row)
    {
        const QStringList columns = competitor_columns(datei);
        // The sex is replaced, the registered races are merged: a stored "A" and a new "B" become
        // "A,B", an empty new value keeps "A", and an empty stored value takes "B".
        QStringList updates{QStringLiteral("geschlecht = excluded.geschlecht"),
                            QStringLiteral("disziplinen_meldesystem = CASE"
                                           " WHEN coalesce(excluded.disziplinen_meldesystem, '') = ''"
                                           " THEN disziplinen_meldesystem"
                                           " WHEN coalesce(disziplinen_meldesystem, '') = ''"
                                           " THEN excluded.disziplinen_meldesystem"
                                           " ELSE disziplinen_meldesystem || ',' || excluded.disziplinen_meldesystem END")};
        // Starts after the seven fixed columns. A column the file has overwrites the stored value
        // even when the cell is empty; a column it lacks is not mentioned and keeps its value.
        for (qsizetype i = 7; i < columns.size(); ++i)
            updates << QStringLiteral("%1 = excluded.%1").arg(columns.at(i));
        // ?1 the race, ?2 the row.
        const QString rows = one_row ? QStringLiteral("z.zeile = ?2") : QStringLiteral("true");
        // ORDER BY keeps file order, so when two rows share the key the later one updates what the
        // earlier one inserted.
        m_competitors.emplace(
            QStringLiteral("INSERT INTO wettkaempfer (%1) SELECT %2 FROM %3 z WHERE %4 ORDER BY z.zeile "
                           "ON CONFLICT (veranstaltungs_id, name, vorname, jahrgang, verein) DO UPDATE SET %5")
                .arg(columns.join(QStringLiteral(", ")), QStringLiteral("z.") + columns.join(QStringLiteral(", z.")),
                     stage.name(), rows, updates.join(QStringLiteral(", "))));
        // The competitor of a staged row, by the key of the table's unique index.
        const QString competitor = QStringLiteral(
            "%1 z JOIN wettkaempfer w ON w.veranstaltungs_id = z.veranstaltungs_id AND w.name = z.name "
            "AND w.vorname = z.vorname AND w.jahrgang = z.jahrgang AND w.verein = z.verein")
                                       .arg(stage.name());
        // A new starter's calculated age group is the trigger's, which may be set aside (StarterTriggerSetAside).
        if (starters)
            m_starters.emplace(QStringLiteral("INSERT INTO starter (wettkampf_id, wettkaempfer_id, startnummer, "
                                              "berechnete_altersklassen_id) SELECT ?1, w.id, z.startnummer, %3 "
                                              "FROM %1 WHERE z.startnummer > 0 AND %2 "
                                              "ORDER BY z.zeile ON CONFLICT (wettkampf_id, wettkaempfer_id) "
                                              "DO UPDATE SET startnummer = excluded.startnummer")
                                   .arg(competitor, rows, calculated_age_group(QStringLiteral("?1"), QStringLiteral("w"))));
        // Positions hang on the starter's id, so they make no sense unless starters are stored
        // too.
        if (starters && positions)
            m_positions.emplace(QStringLiteral("INSERT INTO startreihenfolge (starter_id, lauf, startposition) "
                                               "SELECT s.id, 1, z.startposition FROM %1 JOIN starter s "
                                               "ON s.wettkampf_id = ?1 AND s.wettkaempfer_id = w.id "
                                               "WHERE z.startnummer > 0 AND z.startposition > 0 AND %2 "
                                               "ORDER BY z.zeile ON CONFLICT (starter_id, lauf) "
                                               "DO UPDATE SET startposition = excluded.startposition")
                                    .arg(competitor, rows));
    }

    // The order is fixed: starters are joined to the competitors stored just before, and positions
    // to the starters. With `zeile` the object must have been built with `one_row`, so that ?2
    // exists.
    void store(qint64 wettkampf_id, std::optional<int> zeile = std::nullopt)
    {
        const QVariantList values = zeile ? QVariantList{wettkampf_id, *zeile} : QVariantList{wettkampf_id};
        // For all rows this statement has no parameters and gets no values. For one row it uses ?2
        // alone, but values are bound by position, so the race goes along as the first.
        m_competitors->run(zeile ? values : QVariantList());
        if (m_starters)
            m_starters->run(values);
        if (m_positions)
            m_positions->run(values);
    }

private:
    std::optional<KovraStatement> m_competitors;
    std::optional<KovraStatement> m_starters;
    std::optional<KovraStatement> m_positions;
};

// Stores an empty text as NULL, which an invalid QVariant stands for, so that "no value" has one
// form in the table.
QVariant text_or_null(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// The values of a competitor row, in the order of competitor_columns.
QVariantList competitor_values(const ParticipantsFile &datei, const Teilnehmer &t, qint64 veranstaltungs_id,
                               const QString &disziplinen)
{
    QVariantList values{veranstaltungs_id, t.name, t.vorname, t.jahrgang, t.verein, t.geschlecht,
                        text_or_null(disziplinen)};
    // Paired by index with kOptionaleSpalten. Both lists need the same order, otherwise a value
    // would be written to its neighbour's column.
    const QString *optional[] = {&t.verband, &t.handy, &t.email, &t.code, &t.startpass_nr};
    for (qsizetype i = 0; i < kOptionaleSpalten.size(); ++i)
        if (datei.has(kOptionaleSpalten.at(i)))
            values.append(text_or_null(*optional[i]));
    return values;
}

// The race's name, or its discipline when the name is empty.
QString race_label(qint64 wettkampf_id)
{
    return KovraDatabase::select_one_field(
               QStringLiteral("SELECT CASE WHEN coalesce(name, '') = '' THEN disziplin ELSE name END "
                              "FROM wettkaempfe WHERE id = :id"),
               {{QStringLiteral(":id"), wettkampf_id}})
        .toString();
}

// Looks at all starters of the race, not just the imported ones, so a new bib that clashes with an
// earlier starter is found as well. Starters without a bib are left out.
bool has_duplicate_bibs(qint64 wettkampf_id)
{
    return KovraDatabase::select_one_field(QStringLiteral("SELECT startnummer FROM starter "
                                                          "WHERE wettkampf_id = :id AND startnummer IS NOT NULL "
                                                          "GROUP BY startnummer HAVING count(*) > 1 LIMIT 1"),
                                           {{QStringLiteral(":id"), wettkampf_id}})
        .isValid();
}

} // namespace

ParticipantsFile CsvHelper::read_participants_file(const QString &path, WorkerProgress *progress)
{
    return logging_failures(QStringLiteral("Import von ") + path, [&] {
        // The part after the last dot, so "liste.neu.csv" counts as ".csv". The suffix alone
        // chooses the reader; the content is not examined for it.
        const QString suffix = u'.' + QFileInfo(path).suffix();
        Einleser einleser(path, progress);
        if (suffix == QLatin1String(".csv") || suffix == QLatin1String(".tsv") || suffix == QLatin1String(".txt")) {
            read_text(path, einleser);
        } else if (suffix == QLatin1String(".xls") || suffix == QLatin1String(".xlsx")
                   || suffix == QLatin1String(".ods")) {
            // Checked before the spreadsheet is opened. Text files meet the same limit in
            // decoded_text.
            check_import_file_size(path, max_file_bytes, tr("Teilnehmerliste"));
            read_spreadsheet(path, einleser, progress);
        } else {
            throw KovraApplicationError(tr("Nicht unterstützter Dateityp") + QStringLiteral(" \"%1\".").arg(suffix)
                                        + u'\n' + tr("Es werden folgende Dateitypen akzeptiert:") + u'\n'
                                        + QStringLiteral(".csv, .xls, .xlsx, .ods, .txt"));
        }
        // Throws here when any row was bad, so the caller gets either a fully checked file or an
        // exception.
        return einleser.ergebnis();
    });
}

// Turns the file's columns and the choice of a race into a plan, asking at most one question. An
// empty result means that nothing is to be imported; without a question the race simply becomes
// the registered race.
std::optional<ParticipantsPlan> CsvHelper::participant_questions(const ParticipantsFile &datei, bool race_chosen,
                                                               const AskImportQuestion &ask)
{
    const QList<ImportAnswer> yes_no{ImportAnswer::Ja, ImportAnswer::Nein};
    ParticipantsPlan plan;
    // Bibs belong to a race. Without one the user can go on, but the plan then leaves the bibs
    // unused.
    if (datei.has(kStartnummer) && !race_chosen) {
        const QString text = tr("Die Datei enthält eine Startnummern-Spalte, aber es ist kein Rennen ausgewählt.")
                             + u'\n'
                             + tr("Sollen die Wettkämpfer trotzdem, aber ohne Berücksichtigung der Startnummern, "
                                  "importiert werden?");
        if (ask(frage(tr("Startnummern zuweisen"), text, yes_no)) != ImportAnswer::Ja)
            return std::nullopt;
    } else if (datei.has(kStartnummer)) {
        const QString text =
            tr("Die Datei enthält eine Startnummern-Spalte.") + u'\n'
            + tr("Sollen die Wettkämpfer dem oben ausgewählten Rennen hinzugefügt, und ggf. bereits vorhandene "
                 "Startnummern überschrieben werden?")
            + QStringLiteral("\n\n") + tr("Wähle Ja/Yes, um die Startnummern zu berücksichtigen.") + u'\n'
            + tr("Wähle Nein/No, um die Wettkämpferdaten ohne Startnummern zu importieren.") + u'\n'
            + tr("Wähle Abbrechen/Cancel, um den Vorgang abzubrechen und nichts zu importieren.");
        const ImportAnswer antwort = ask(frage(tr("Startnummern zuweisen"), text,
                                                   {ImportAnswer::Ja, ImportAnswer::Nein, ImportAnswer::Abbrechen}));
        // Start positions are taken along with the bibs and not asked about separately.
        if (antwort == ImportAnswer::Ja) {
            plan.startnummern = true;
            plan.startpositionen = datei.has(kStartposition);
        } else if (antwort != ImportAnswer::Nein) {
            return std::nullopt;
        }
        // Set after Ja and after Nein: declining the bibs still registers the competitors for the
        // chosen race.
        plan.rennen_als_disziplin = true;
    } else if (datei.has(kStartposition)) {
        const QString text =
            tr("Die Datei enthält eine Startposition-Spalte, aber keine Startnummern-Spalte.") + u'\n'
            + tr("Startpositionen können nur zusammen mit Startnummern importiert werden.") + QStringLiteral("\n\n")
            + tr("Sollen die Wettkämpfer trotzdem, aber ohne Berücksichtigung der Startposition, importiert werden?");
        if (ask(frage(tr("Startnummern fehlen"), text, yes_no)) != ImportAnswer::Ja)
            return std::nullopt;
    } else if (!datei.has(kDisziplinen) && !race_chosen) {
        // Reached when neither the file nor the user names a race, so the competitors would belong
        // to none.
        const QString text = tr("Es ist kein Rennen ausgewählt. Sollen die Wettkämpfer trotzdem importiert werden, "
                                "ohne sie einem Rennen zuzuweisen?");
        if (ask(frage(tr("Wettkämpfer importieren"), text, yes_no)) != ImportAnswer::Ja)
            return std::nullopt;
    } else {
        plan.rennen_als_disziplin = true;
    }
    return plan;
}

// Stages the rows, then stores them in one go, and falls back to single rows solely to name the
// one that fails. An exception on the way leaves before the final commit.
ParticipantsStored CsvHelper::store_participants(const ParticipantsFile &datei, const ParticipantsPlan &plan,
                                                    qint64 veranstaltungs_id, qint64 wettkampf_id,
                                                    WorkerProgress *progress)
{
    return logging_failures(QStringLiteral("Import von ") + datei.path, [&] {
        // Bibs need both the user's consent and a race; an id of 0 or less means that none was
        // chosen.
        const bool starters = plan.startnummern && wettkampf_id > 0;
        // Stands in for the registered races of rows that name none themselves; a row with its own
        // entry keeps that.
        const QString label =
            plan.rennen_als_disziplin && wettkampf_id > 0 ? race_label(wettkampf_id) : QString();
        const qsizetype total = datei.teilnehmer.size();
        const auto refused = [](int zeile, const QString &message) {
            return KovraApplicationError(tr("Zeile {n} konnte nicht gespeichert werden:").replace("{n}", QString::number(zeile))
                                         + u'\n' + message + QStringLiteral("\n\n") + tr("Es wurde nichts importiert."));
        };
        const StagingTable stage(QStringLiteral("teilnehmer_import"), staged_columns(datei));
        {
            // Staging has its own transaction, finished before the main one starts, so the
            // row-by-row part does not lengthen the work on the real tables.
            KovraTransaction staging(KovraTransaction::Writes::TempOnly);
            KovraStatement insert(stage.insert_statement());
            for (qsizetype i = 0; i < total; ++i) {
                const Teilnehmer &t = datei.teilnehmer.at(i);
                // Runs for rows 0, 500, 1000 and so on, so a cancel is noticed before the first
                // row too.
                if (progress && i % kSchritt == 0) {
                    progress->check();
                    progress->report(i, total);
                }
                // The values follow staged_columns: row number, competitor, bib, start position.
                QVariantList values{t.zeile};
                values << competitor_values(datei, t, veranstaltungs_id, t.disziplinen.isEmpty() ? label : t.disziplinen)
                       << t.startnummer << t.startposition;
                try {
                    insert.run(values);
                } catch (const KovraDatabaseException &e) {
                    throw refused(t.zeile, e.message);
                }
            }
            staging.commit();
        }
        ParticipantsStored gespeichert;
        // Declared before the transaction because locals are destroyed in reverse order: it is
        // then still in place when the transaction commits or ends without a commit.
        const CommitWithoutSync ohne_sync;
        KovraTransaction transaction;
        try {
            // An inner transaction around the set-based attempt. When a statement fails, it goes
            // out of scope uncommitted before the handler runs, so the search for the bad row does
            // not start on half-stored data.
            KovraTransaction all_rows;
            // Set aside only when starters are inserted. It is restored before the inner commit,
            // so the trigger is back before anything else happens in the outer transaction.
            std::optional<StarterTriggerSetAside> trigger;
            if (starters)
                trigger.emplace();
            StagedParticipants(datei, stage, starters, plan.startpositionen, false).store(wettkampf_id);
            if (trigger)
                trigger->restore();
            all_rows.commit();
        } catch (const KovraDatabaseException &) {
            // The row the database refuses, found by storing one row after the other.
            StagedParticipants one_by_one(datei, stage, starters, plan.startpositionen, true);
            // In file order, so the first row that fails is the one named. Rows stored by this
            // loop stay uncommitted, since each way out of the handler throws.
            for (const Teilnehmer &t : datei.teilnehmer) {
                try {
                    one_by_one.store(wettkampf_id, t.zeile);
                } catch (const KovraDatabaseException &row_error) {
                    throw refused(t.zeile, row_error.message);
                }
            }
            // Each row went in by itself, so no single one can be blamed and the original error is
            // passed on.
            throw;
        }
        // Counts the rows of the file, including those that updated an existing competitor.
        gespeichert.anzahl = int(total);
        // Asked inside the transaction, where the new bibs are already visible. Duplicates do not
        // stop the import; they are returned for the caller to warn about.
        gespeichert.startnummern_doppelt = starters && has_duplicate_bibs(wettkampf_id);
        // Abbrechen up to here leaves the database as it was.
        if (progress) {
            progress->check();
            progress->report(total, total);
        }
        transaction.commit();
        // Runs after the commit, when the import is already stored.
        KovraDatabase::optimize();
        return gespeichert;
    });
}

// Offers Ok alone and ignores the answer, since the import is already stored when this is shown.
void CsvHelper::warn_duplicate_bibs(const AskImportQuestion &ask)
{
    const QString text = tr("Durch den Import mit Startnummern sind nun eine oder mehrere Startnummern in diesem Rennen "
                            "mehrfach vergeben.")
                         + QStringLiteral("\n\n") + tr("Bitte die Startliste nach dem letzten Import ggf. manuell korrigieren.");
    ask({true, tr("Startnummern mehrfach vergeben"), text, {ImportAnswer::Ok}, ImportAnswer::Ok});
}

// The whole import in one call: read, ask, store, warn. It passes no progress object, so nothing
// is reported and it cannot be cancelled once the questions are answered.
int CsvHelper::parse_participants_file_into_db(const QString &path, qint64 veranstaltungs_id, qint64 wettkampf_id,
                                               const AskImportQuestion &ask)
{
    const ParticipantsFile datei = read_participants_file(path);
    const std::optional<ParticipantsPlan> plan = participant_questions(datei, wettkampf_id > 0, ask);
    // Returns 0 when the user stops, the same as for a file without any data row; a bad file
    // throws instead.
    if (!plan)
        return 0;
    const ParticipantsStored gespeichert = store_participants(datei, *plan, veranstaltungs_id, wettkampf_id);
    if (gespeichert.startnummern_doppelt)
        warn_duplicate_bibs(ask);
    return gespeichert.anzahl;
}

// The second entry lets the user pick any file; one with an unsupported suffix is then refused in
// read_participants_file.
QString CsvHelper::participant_file_filter()
{
    return tr("Teilnehmerlisten mit den Spalten Name, Vorname, Jahrgang, Geschlecht, Verein "
              "(*.csv *.tsv *.txt *.xls *.xlsx *.ods);;Alle Dateien (*)");
}
