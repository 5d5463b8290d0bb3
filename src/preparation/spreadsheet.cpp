/*
 * Reads the first sheet of an .xls, .xlsx or .ods file and hands its rows to a callback as cells
 * of text, date and an unread mark. `read_first_sheet` picks the reader by suffix, and each reader
 * reports the sheet's name and visibility before the first row. They put cells into a
 * RowCollector, which checks the limits and passes on finished rows, and share one ReadBudget that
 * adds up what the file has cost. The zipped formats go through Archive and XmlPart, which inflate
 * piece by piece. An error can come after rows were already delivered.
 */
#include "preparation/spreadsheet.h"

#include "core/exceptions.h"
#include "core/helper.h"
#include "core/q_worker.h"
#include "preparation/import_support.h"
#include "preparation/number_format.h"
#include "preparation/xls_records.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

#include <freexl.h>
#include <quazip.h>
#include <quazipfile.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using Spreadsheet::not_imported;

QString unreadable(const QString &path, const QString &detail)
{
    // Takes a path or a bare file name, as fileName() leaves a name without folders unchanged;
    // XmlPart passes the latter.
    return tr("Die Tabelle \"{file}\" konnte nicht gelesen werden: {detail}")
        .replace("{file}", QFileInfo(path).fileName())
        .replace("{detail}", detail);
}

[[noreturn]] void not_a_spreadsheet(const QString &path)
{
    throw KovraApplicationError(
        unreadable(path, tr("Sie ist keine gültige Tabellendatei (.{suffix}).").replace("{suffix}", QFileInfo(path).suffix())));
}

[[noreturn]] void too_long_text(const QString &file)
{
    throw KovraApplicationError(not_imported(
        file, tr("Sie enthält einen Text von mehr als {n} Zeichen; so lang ist keine Zelle einer Teilnehmerliste.")
                  .replace("{n}", QString::number(Spreadsheet::max_cell_characters))));
}

// What reading one file has taken so far, and the user's wish to stop.
class ReadBudget
{
public:
    ReadBudget(const QString &path, const WorkerProgress *progress)
        : m_file(QFileInfo(path).fileName()), m_progress(progress)
    {
    }

    const QString &file() const { return m_file; }

    // Counts `bytes` more; past the budget the file is refused.
    void spend(qint64 bytes)
    {
        // The sum runs over the whole file and is not reset between parts, so many small parts
        // count like one large one. The cast comes before the multiplication because the limit in
        // bytes would leave the range of int from 2048 MB on.
        m_spent += bytes;
        if (m_spent <= qint64(Spreadsheet::max_inflated_megabytes) * 1024 * 1024)
            return;
        throw KovraApplicationError(
            not_imported(m_file, tr("Entpackt ist sie größer als {n} MB; so groß ist keine Teilnehmerliste.")
                                     .replace("{n}", QString::number(Spreadsheet::max_inflated_megabytes))));
    }

    // A text the reader keeps: its characters and the list entry that holds them.
    void keep(const QString &text) { spend(2 * text.size() + qint64(sizeof(QString))); }

    // `more` appended to `text`, which is to become one cell's text.
    void append(QString &text, QStringView more) const
    {
        // Tested before appending, so `text` itself does not grow past the limit; a text of
        // exactly the limit is accepted.
        if (text.size() + more.size() > Spreadsheet::max_cell_characters)
            too_long_text(m_file);
        text += more;
    }

    void check_cancelled() const
    {
        // Without a progress object the read cannot be stopped from outside.
        if (m_progress)
            m_progress->check();
    }

private:
    QString m_file;
    const WorkerProgress *m_progress;
    qint64 m_spent = 0;
};

// The cells of the row being read; a row is handed on once it is complete and holds content.
class RowCollector
{
public:
    // Both arguments are kept by reference, so the budget and the callback have to outlive the
    // collector.
    RowCollector(ReadBudget &budget, const Spreadsheet::Rows &rows) : m_budget(budget), m_rows(rows) {}

    // `column` counts from 1; an empty cell only moves on.
    void set(int row, int column, const Spreadsheet::Cell &cell)
    {
        // Empty cells are dropped before the checks, so a sheet that is merely formatted far to
        // the right is not refused, and a row ends at its last cell with content.
        if (cell.is_empty())
            return;
        Spreadsheet::check_extent(m_budget.file(), row, column);
        if (cell.text.size() > Spreadsheet::max_cell_characters)
            too_long_text(m_budget.file());
        // Fills the gap with empty cells: when column 5 follows column 2, the columns 3 to 5 are
        // added and the last one is then overwritten. If a column comes twice, the later cell
        // replaces the earlier.
        while (m_cells.size() < column)
            m_cells.append(Spreadsheet::Cell());
        m_cells[column - 1] = cell;
    }

    // Hands the row on as the rows `first` to `last` (a repeated row of an .ods file); the
    // receiver keeps a copy of each.
    void finish(int first, int last)
    {
        // Rows without content are not handed on, so the receiver sees jumps in the row numbers.
        // It also means that a long stretch of repeated empty rows costs nothing.
        if (!m_cells.isEmpty()) {
            // The last row is checked before the loop, so a repeat that goes too far is refused
            // before its first copy is delivered.
            Spreadsheet::check_extent(m_budget.file(), last, 1);
            for (int row = first; row <= last; ++row) {
                // Charged once per copy: 10 cells in a row repeated 100 times count as 1000 texts.
                for (const Spreadsheet::Cell &cell : std::as_const(m_cells))
                    m_budget.keep(cell.text);
                m_rows(row, m_cells);
            }
        }
        // The cells have to go even if nothing was handed on, and `finish` has to be called at the
        // end of each row, or its cells would turn up in the next one.
        m_cells.clear();
    }

private:
    ReadBudget &m_budget;
    const Spreadsheet::Rows &m_rows;
    QList<Spreadsheet::Cell> m_cells;
};

// The cell of a formula, by the result the file holds.
Spreadsheet::Cell formula_cell(const XlsRecords::Formula &formula)
{
    using Kind = XlsRecords::Formula::Kind;
    Spreadsheet::Cell cell;
    switch (formula.kind) {
    case Kind::Number:
        cell.text = Spreadsheet::number_text(formula.number);
        break;
    case Kind::Text:
        cell.text = formula.text;
        break;
    case Kind::Boolean:
        // The other two formats also give truth values as "1" and "0", so the receiver sees the
        // same text whatever the file type.
        cell.text = formula.number != 0 ? QStringLiteral("1") : QStringLiteral("0");
        break;
    // An error result leaves the cell empty, as `xlsx_cell` does for its type "e".
    case Kind::Error:
        break;
    case Kind::Unread:
        cell.unread = true;
        break;
    }
    return cell;
}

// A date cell: the day of `when` and the text `format` shows; the number itself when it is no day.
Spreadsheet::Cell date_cell(const QDateTime &when, const QString &format, double serial)
{
    // A number that `from_serial` refuses, such as -1, is shown as the text "-1" and carries no
    // date.
    if (!when.isValid())
        return {Spreadsheet::number_text(serial), {}, false};
    return {NumberFormat::date_text(format, when), when.date(), false};
}

void read_xls(const QString &path, const Spreadsheet::SheetSeen &sheet_seen, const Spreadsheet::Rows &rows,
              ReadBudget &budget)
{
    // Closes the FreeXL handle on each way out of the function, the throws below included.
    struct Handle
    {
        const void *xls = nullptr;
        ~Handle()
        {
            if (xls)
                freexl_close(xls);
        }
    } file;
    int status = freexl_open(QFile::encodeName(path).constData(), &file.xls);
    const void *handle = file.xls;
    unsigned int row_count = 0;
    unsigned short column_count = 0;
    // A step runs only if the one before it succeeded, so `status` still holds the first error
    // code when the message is built. The sheet has to be selected first, because the dimensions
    // and cell values are those of the active sheet.
    if (status == FREEXL_OK)
        status = freexl_select_active_worksheet(handle, 0);
    if (status == FREEXL_OK)
        status = freexl_worksheet_dimensions(handle, &row_count, &column_count);
    const char *first_name = nullptr;
    if (status == FREEXL_OK)
        status = freexl_get_worksheet_name(handle, 0, &first_name);
    if (status != FREEXL_OK)
        throw KovraApplicationError(unreadable(path, tr("keine lesbare .xls-Datei (FreeXL-Fehler {code})")
                                                         .replace("{code}", QString::number(status))));
    // A second pass over the file gives the stored formula results, the dates with their formats
    // and the hidden mark. Its bytes are charged to the same budget.
    const XlsRecords::FirstSheet records =
        XlsRecords::read_sheet(read_import_file(path, Spreadsheet::max_file_bytes, tr("Teilnehmerliste")), first_name ? QString::fromUtf8(first_name) : QString(),
                               [&budget](qint64 bytes) { budget.spend(bytes); });
    if (!records.broken.isEmpty())
        throw KovraApplicationError(unreadable(path, records.broken));
    // Reported after both passes have succeeded, so a file that fails in them is refused without
    // the receiver hearing of a sheet.
    sheet_seen({records.name, records.hidden});
    RowCollector collector(budget, rows);
    for (unsigned int r = 0; r < row_count; ++r) {
        for (unsigned short c = 0; c < column_count; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(handle, r, c, &cell) != FREEXL_OK)
                throw KovraApplicationError(unreadable(path, tr("Zelle in Zeile {row} ist beschädigt")
                                                                 .replace("{row}", QString::number(r + 1))));
            // The records take precedence over FreeXL's value: first the dates, then the formulas.
            // A cell found in both is treated as a date. FreeXL counts rows and columns from 0,
            // the collector from 1.
            const quint32 key = XlsRecords::cell_key(r, c);
            if (const auto date = records.dates.constFind(key); date != records.dates.cend()) {
                collector.set(int(r + 1), int(c + 1),
                              date_cell(NumberFormat::from_serial(date->serial, records.date1904), date->format,
                                        date->serial));
                continue;
            }
            if (const auto formula = records.formulas.constFind(key); formula != records.formulas.cend()) {
                collector.set(int(r + 1), int(c + 1), formula_cell(*formula));
                continue;
            }
            Spreadsheet::Cell text;
            switch (cell.type) {
            case FREEXL_CELL_INT:
                text.text = QString::number(cell.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                text.text = Spreadsheet::number_text(cell.value.double_value);
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
                // The first ten characters are the day: "2025-01-31 08:30:00" gives the date
                // 2025-01-31, while the text keeps the time.
                text.date = QDate::fromString(QString::fromUtf8(cell.value.text_value).left(10), Qt::ISODate);
                text.text = QString::fromUtf8(cell.value.text_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_TIME:
                text.text = QString::fromUtf8(cell.value.text_value);
                break;
            // Other types, such as an empty cell, leave `text` empty, and the collector passes
            // over it.
            default:
                break;
            }
            collector.set(int(r + 1), int(c + 1), text);
        }
        collector.finish(int(r + 1), int(r + 1));
    }
}

// One XML part of an archive, inflated and parsed in pieces. The XML reader holds an item (a
// text, a tag) whole until it has ended, so an item that runs on past what a cell's text can take
// ends the read; so does an element nested deeper than max_depth.
class XmlPart
{
public:
    XmlPart(QuaZipFile &part, const QString &name, ReadBudget &budget) : m_part(part), m_name(name), m_budget(budget) {}

    // Moves to the next item; false once the document has ended.
    bool next()
    {
        while (!m_ended) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::Invalid) {
                // The XML reader reports a premature end whenever its data stops short of the next
                // item. As long as the part has more to give, that only means another piece is
                // due; afterwards it means the document is cut off. Any other error ends the read
                // at once.
                if (m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError || m_inflated_all)
                    broken();
                feed();
                continue;
            }
            // A finished item starts the count anew, so the limit applies to one item and not to
            // the whole part.
            m_unparsed = 0;
            // The depth is raised before the caller sees a start tag and lowered before it sees
            // the end tag. The root element therefore has depth 1, and `skip_element` and
            // `read_text` rely on this to find the end of their element.
            if (token == QXmlStreamReader::StartElement && ++m_depth > Spreadsheet::max_depth)
                throw KovraApplicationError(
                    not_imported(m_budget.file(), tr("Sie ist keine gültige Tabellendatei (zu tief verschachtelt).")));
            if (token == QXmlStreamReader::EndElement)
                --m_depth;
            // Remembered so that further calls return false without asking the XML reader again.
            m_ended = token == QXmlStreamReader::EndDocument;
            return !m_ended;
        }
        return false;
    }

    const QXmlStreamReader &xml() const { return m_xml; }
    ReadBudget &budget() { return m_budget; }

    // Reads on to the end of the element the reader stands on.
    void skip_element()
    {
        // For an element at depth 3 the loop ends when its end tag brings the depth to 2. The
        // reader then stands on that end tag, so a caller's loop goes on behind it and does not
        // see it.
        const int depth = m_depth;
        while (m_depth >= depth && next()) {
        }
    }

    // Appends the characters inside the element the reader stands on, those of its child elements
    // included, to `text`, one cell's text; the reader ends at the element's end.
    void read_text(QString &text)
    {
        const int depth = m_depth;
        // One text may come as several items, for instance around a child element or a comment, so
        // each is appended.
        while (m_depth >= depth && next())
            if (m_xml.isCharacters())
                m_budget.append(text, m_xml.text());
    }

private:
    static constexpr qint64 kPiece = 64 * 1024;
    // Raw XML of one item: ten bytes a character (a character reference) is more than any cell needs.
    static constexpr qint64 kLongestItem = 10 * Spreadsheet::max_cell_characters;

    void feed()
    {
        // Between two pieces is the place where a wish to stop is noticed, so even a single huge
        // part can be interrupted.
        m_budget.check_cancelled();
        // Checked before more is fetched, so an item without an end cannot pile up the whole part
        // in the XML reader's buffer.
        if (m_unparsed > kLongestItem)
            too_long_text(m_budget.file());
        QByteArray piece(kPiece, Qt::Uninitialized);
        const qint64 read = m_part.read(piece.data(), kPiece);
        if (read < 0)
            broken();
        if (read == 0) {
            // The end of the data is not an error yet: `next` asks the XML reader once more, and
            // only if it still lacks something is the part broken.
            m_inflated_all = true;
            return;
        }
        // Cuts off the unused end of the buffer, which was not initialised and must not reach the
        // XML reader.
        piece.truncate(read);
        m_budget.spend(read);
        m_unparsed += read;
        m_xml.addData(piece);
    }

    [[noreturn]] void broken() const
    {
        throw KovraApplicationError(unreadable(m_budget.file(), tr("Der Teil {part} ist beschädigt (XML-Fehler in "
                                                                     "Zeile {line}).")
                                                                      .replace("{part}", m_name)
                                                                      .replace("{line}", QString::number(m_xml.lineNumber()))));
    }

    QuaZipFile &m_part;
    QString m_name;
    ReadBudget &m_budget;
    QXmlStreamReader m_xml;
    int m_depth = 0;
    // Bytes given to the XML reader since it last completed an item.
    qint64 m_unparsed = 0;
    bool m_inflated_all = false;
    bool m_ended = false;
};

// A ZIP archive of XML parts (.xlsx, .ods), one part open at a time.
class Archive
{
public:
    Archive(const QString &path, ReadBudget &budget) : m_path(path), m_zip(path), m_budget(budget)
    {
        if (!m_zip.open(QuaZip::mdUnzip))
            not_a_spreadsheet(path);
    }

    // A hit also makes the part the archive's current file, ignoring letter case. `read` depends
    // on that, since the QuaZipFile it creates opens whichever file is current.
    bool contains(const QString &name) { return m_zip.setCurrentFile(name, QuaZip::csInsensitive); }

    // Reads the part through `read`, which gets the part positioned at its start.
    template <class Read>
    void read(const QString &name, Read read)
    {
        if (!contains(name))
            not_a_spreadsheet(m_path);
        QuaZipFile file(&m_zip);
        if (!file.open(QIODevice::ReadOnly))
            not_a_spreadsheet(m_path);
        // The part lives only as long as this call, so `read` may keep copies of what it finds but
        // no reference to the part.
        XmlPart part(file, name, m_budget);
        read(part);
    }

private:
    QString m_path;
    QuaZip m_zip;
    ReadBudget &m_budget;
};

// Compares the local name only, so it does not matter whether the file writes "row" or "x:row".
bool is_start(const QXmlStreamReader &xml, QLatin1String name)
{
    return xml.isStartElement() && xml.name() == name;
}

bool is_end(const QXmlStreamReader &xml, QLatin1String name)
{
    return xml.isEndElement() && xml.name() == name;
}

// ---- .xlsx (Office Open XML) ----

struct Relationship
{
    QString type;
    QString target;
};

// "xl/worksheets/sheet1.xml" for the target "worksheets/sheet1.xml" of a part in "xl".
QString resolve(const QString &folder, const QString &target)
{
    // A leading slash means the root of the archive, whose entries are named without it:
    // "/xl/styles.xml" becomes "xl/styles.xml". Other targets start at the folder, and cleanPath
    // resolves the dots: "../styles.xml" in "xl/worksheets" gives the same name.
    if (target.startsWith(u'/'))
        return target.mid(1);
    return QDir::cleanPath(folder.isEmpty() ? target : folder + u'/' + target);
}

QString folder_of(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash);
}

// The relationships of `part` (from "<folder>/_rels/<name>.rels"), by their id; none when it has no such part.
QHash<QString, Relationship> relationships(Archive &archive, const QString &part)
{
    // "xl/workbook.xml" leads to "xl/_rels/workbook.xml.rels". An empty part name leads to
    // "_rels/.rels", the relationships of the package itself, where `read_xlsx` starts.
    const QString folder = folder_of(part);
    const QString rels = (folder.isEmpty() ? QString() : folder + u'/') + QStringLiteral("_rels/")
                         + part.mid(folder.isEmpty() ? 0 : folder.size() + 1) + QStringLiteral(".rels");
    QHash<QString, Relationship> found;
    if (!archive.contains(rels))
        return found;
    archive.read(rels, [&](XmlPart &xml) {
        while (xml.next()) {
            if (is_start(xml.xml(), QLatin1String("Relationship"))) {
                const QXmlStreamAttributes a = xml.xml().attributes();
                found.insert(a.value(QLatin1String("Id")).toString(),
                             {a.value(QLatin1String("Type")).toString(),
                              resolve(folder, a.value(QLatin1String("Target")).toString())});
            }
        }
    });
    return found;
}

QString target_of_type(const QHash<QString, Relationship> &rels, QLatin1String type_end)
{
    // Only the end of the type is compared, because the transitional and strict forms differ in
    // the part before it. A QHash has no fixed order, so this suits types that occur once; the
    // sheet, of which there may be many, is looked up by its id instead.
    for (const Relationship &r : rels)
        if (r.type.endsWith(type_end))
            return r.target;
    return QString();
}

// The text of a string item (<si> or <is>): its <t> parts, the phonetic hints (<rPh>) left out.
QString string_item(XmlPart &xml, QLatin1String end)
{
    // Formatted text is split into runs, each with its own <t>. The loop walks into the runs
    // rather than skipping them, so "Mül" and "ler" come out as "Müller".
    QString text;
    while (xml.next()) {
        if (is_start(xml.xml(), QLatin1String("rPh")))
            xml.skip_element();
        else if (is_start(xml.xml(), QLatin1String("t")))
            xml.read_text(text);
        else if (is_end(xml.xml(), end))
            break;
    }
    return text;
}

QStringList shared_strings(Archive &archive, const QString &part)
{
    QStringList strings;
    if (part.isEmpty() || !archive.contains(part))
        return strings;
    archive.read(part, [&](XmlPart &xml) {
        while (xml.next()) {
            if (is_start(xml.xml(), QLatin1String("si"))) {
                // Cells refer to a string by its position, so an empty item has to be added too,
                // or all later indexes would shift.
                strings.append(string_item(xml, QLatin1String("si")));
                xml.budget().keep(strings.constLast());
            }
        }
    });
    return strings;
}

// The column of a cell reference ("XFD1048576" -> 16384); 0 when it has no letters.
int column_of(QStringView reference)
{
    int column = 0;
    for (const QChar c : reference) {
        if (c < u'A' || c > u'Z')
            break;
        // Letters are digits of base 26 that start at 1: "AB12" gives 1 for A, then 1 * 26 + 2 =
        // 28 for B, and the "1" ends the loop.
        column = column * 26 + (c.unicode() - u'A' + 1);
        // Ends a long run of letters before the number can overflow; the largest value reached is
        // 1000000 * 26 + 26.
        if (column > 1000000)
            break;
    }
    return column;
}

// The number formats of the cell formats (<cellXfs>) that show a date, "" for the others.
QStringList date_formats(Archive &archive, const QString &part)
{
    QStringList dates;
    if (part.isEmpty() || !archive.contains(part))
        return dates;
    archive.read(part, [&](XmlPart &xml) {
        QHash<int, QString> codes;
        // <xf> also occurs in the list of named styles. Only those within <cellXfs> are counted,
        // because a cell's "s" is a position in that list.
        bool in_cell_formats = false;
        while (xml.next()) {
            const QXmlStreamReader &item = xml.xml();
            if (is_start(item, QLatin1String("numFmt"))) {
                const QString code = item.attributes().value(QLatin1String("formatCode")).toString();
                xml.budget().keep(code);
                codes.insert(item.attributes().value(QLatin1String("numFmtId")).toInt(), code);
            } else if (is_start(item, QLatin1String("cellXfs"))) {
                in_cell_formats = true;
            } else if (is_end(item, QLatin1String("cellXfs"))) {
                in_cell_formats = false;
            } else if (in_cell_formats && is_start(item, QLatin1String("xf"))) {
                const int id = item.attributes().value(QLatin1String("numFmtId")).toInt();
                // A code defined in the file wins over the built-in one of the same id. The
                // definitions stand before <cellXfs> in the part, so `codes` is filled by now.
                const QString code = codes.value(id, NumberFormat::builtin_date(id));
                // Formats that show no date are added as "" to keep the positions in step with the
                // cells' "s".
                dates.append(NumberFormat::shows_date(code) ? code : QString());
                xml.budget().keep(dates.constLast());
            }
        }
    });
    return dates;
}

// What the cells of a sheet refer to: the shared strings and the date formats of the cell formats.
struct XlsxTables
{
    QStringList strings;
    QStringList date_formats;
    bool date1904 = false;
};

// One <c> element; the reader ends at its end.
Spreadsheet::Cell xlsx_cell(XmlPart &xml, const XlsxTables &tables)
{
    // Taken as a copy, because the reader forgets the attributes of <c> as soon as it moves on to
    // the children.
    const QXmlStreamAttributes attributes = xml.xml().attributes();
    const QString type = attributes.value(QLatin1String("t")).toString();
    // A missing "s" reads as 0, the first cell format; a number beyond the list gives "", which
    // means no date.
    const QString date_format = tables.date_formats.value(attributes.value(QLatin1String("s")).toInt());
    QString value;
    QString inline_text;
    bool has_value = false;
    bool has_formula = false;
    while (xml.next()) {
        if (is_start(xml.xml(), QLatin1String("v"))) {
            value.clear();
            has_value = true;
            xml.read_text(value);
        } else if (is_start(xml.xml(), QLatin1String("f"))) {
            has_formula = true;
            // The formula's own text is passed over, so only the stored result in <v> counts.
            xml.skip_element();
        } else if (is_start(xml.xml(), QLatin1String("is"))) {
            inline_text = string_item(xml, QLatin1String("is"));
        } else if (xml.xml().isStartElement()) {
            xml.skip_element();
        } else if (is_end(xml.xml(), QLatin1String("c"))) {
            break;
        }
    }
    Spreadsheet::Cell cell;
    // The test for a formula without a result stands before those of the other types. Below it, a
    // type "b" without a value would come out as "0" instead of being marked unread.
    if (type == QLatin1String("inlineStr")) {
        cell.text = inline_text;
    } else if (has_formula && !has_value) {
        // Written by a library that leaves the computing to the spreadsheet program.
        cell.unread = true;
    } else if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = value.toInt(&ok);
        // An index that is no number or lies outside the table gives an empty cell.
        cell.text = ok ? tables.strings.value(index) : QString();
    } else if (type == QLatin1String("b")) {
        cell.text = value == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
    } else if (type == QLatin1String("e")) {
        // An error ("#DIV/0!") shows no value.
    } else if (type == QLatin1String("d")) {
        const QDateTime when = QDateTime::fromString(value, Qt::ISODate);
        // The serial number 0 is a mere filler here: `date_cell` uses it only for an invalid date,
        // which the condition has ruled out.
        cell = when.isValid() ? date_cell(when, date_format.isEmpty() ? QStringLiteral("DD.MM.YYYY") : date_format, 0)
                              : Spreadsheet::Cell{value, {}, false};
    } else if (type == QLatin1String("str")) {
        cell.text = value;
    } else {
        // Here the cell format decides: 45000 with the code "DD.MM.YYYY" becomes "15.03.2023" with
        // its date, and without a date code it stays "45000". A value that is no number is kept as
        // written.
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (ok && !date_format.isEmpty())
            cell = date_cell(NumberFormat::from_serial(number, tables.date1904), date_format, number);
        else
            cell.text = ok ? Spreadsheet::number_text(number) : value;
    }
    return cell;
}

void read_xlsx(const QString &path, const Spreadsheet::SheetSeen &sheet_seen, const Spreadsheet::Rows &rows,
               ReadBudget &budget)
{
    Archive archive(path, budget);
    // The workbook is found through the package relationships, since its name is up to the writing
    // program; the usual name serves as a fallback.
    QString workbook = target_of_type(relationships(archive, QString()), QLatin1String("/officeDocument"));
    if (workbook.isEmpty())
        workbook = QStringLiteral("xl/workbook.xml");
    if (!archive.contains(workbook))
        not_a_spreadsheet(path);
    QString first_sheet_id;
    Spreadsheet::Sheet first_sheet;
    XlsxTables tables;
    archive.read(workbook, [&](XmlPart &xml) {
        // Ends with the first sheet that has a relationship id, the first in the workbook's own
        // order, whatever its part is called. <workbookPr> stands before the sheets, so the date
        // system is known by then.
        while (first_sheet_id.isEmpty() && xml.next()) {
            const QXmlStreamAttributes a = xml.xml().attributes();
            if (is_start(xml.xml(), QLatin1String("workbookPr"))) {
                const QStringView date1904 = a.value(QLatin1String("date1904"));
                tables.date1904 = date1904 == QLatin1String("1") || date1904 == QLatin1String("true");
            }
            if (!is_start(xml.xml(), QLatin1String("sheet")))
                continue;
            // r:id, in whichever namespace (transitional or strict) the file uses.
            for (const QXmlStreamAttribute &attribute : a)
                if (attribute.name() == QLatin1String("id") && !attribute.namespaceUri().isEmpty())
                    first_sheet_id = attribute.value().toString();
            first_sheet.name = a.value(QLatin1String("name")).toString();
            // Each state other than "visible" counts as hidden, which covers "veryHidden" as well.
            first_sheet.hidden = a.hasAttribute(QLatin1String("state"))
                                 && a.value(QLatin1String("state")) != QLatin1String("visible");
        }
    });
    const QHash<QString, Relationship> rels = relationships(archive, workbook);
    const QString sheet = rels.value(first_sheet_id).target;
    if (sheet.isEmpty())
        not_a_spreadsheet(path);
    // Strings and formats have to be loaded before the sheet, because its cells hold only
    // positions in them.
    tables.strings = shared_strings(archive, target_of_type(rels, QLatin1String("/sharedStrings")));
    tables.date_formats = date_formats(archive, target_of_type(rels, QLatin1String("/styles")));
    sheet_seen(first_sheet);

    RowCollector collector(budget, rows);
    archive.read(sheet, [&](XmlPart &xml) {
        int row = 0;
        int column = 0;
        while (xml.next()) {
            const QXmlStreamReader &item = xml.xml();
            if (is_start(item, QLatin1String("row"))) {
                bool ok = false;
                const int given = item.attributes().value(QLatin1String("r")).toInt(&ok);
                // The row number is optional. A row without one follows its predecessor: 3 and
                // then none gives 3 and 4.
                row = ok && given > 0 ? given : row + 1;
                column = 0;
            } else if (is_start(item, QLatin1String("c")) && row > 0) {
                const int given = column_of(item.attributes().value(QLatin1String("r")));
                // Columns work the same way: a cell without a reference stands right after the
                // previous one.
                column = given > 0 ? given : column + 1;
                // `xlsx_cell` reads up to the cell's end tag, so this loop does not meet what is
                // inside a cell.
                collector.set(row, column, xlsx_cell(xml, tables));
            } else if (is_end(item, QLatin1String("row"))) {
                collector.finish(row, row);
            }
        }
    });
}

// ---- .ods (OpenDocument) ----

const QLatin1String kTableNs("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QLatin1String kOfficeNs("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QLatin1String kTextNs("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QLatin1String kStyleNs("urn:oasis:names:tc:opendocument:xmlns:style:1.0");

// Compares the namespace rather than the prefix, which each file may choose freely.
bool is_start(const QXmlStreamReader &xml, QLatin1String ns, QLatin1String name)
{
    return xml.isStartElement() && xml.namespaceUri() == ns && xml.name() == name;
}

int repeat(const QXmlStreamReader &xml, QLatin1String attribute)
{
    bool ok = false;
    const int count = xml.attributes().value(kTableNs, attribute).toInt(&ok);
    // A missing, unreadable, zero or negative count becomes 1, so a cell or row still takes up its
    // own place.
    return ok && count > 0 ? count : 1;
}

// Appends the text of the element the reader stands on to `text`: its characters, <text:s> as
// blanks, <text:tab>, <text:line-break>; the reader ends at its end.
void paragraph(XmlPart &xml, QString &text)
{
    ReadBudget &budget = xml.budget();
    int depth = 1;
    while (depth > 0 && xml.next()) {
        const QXmlStreamReader &item = xml.xml();
        if (item.isCharacters()) {
            budget.append(text, item.text());
        } else if (item.isStartElement()) {
            // Any element counts towards the depth, so the text of a span inside the paragraph is
            // included and the loop still ends at the paragraph's own end tag.
            ++depth;
            if (item.namespaceUri() != kTextNs)
                continue;
            if (item.name() == QLatin1String("s")) {
                bool ok = false;
                const int count = item.attributes().value(kTextNs, QLatin1String("c")).toInt(&ok);
                // OpenDocument writes further blanks as a counted element: three blanks may come
                // as <text:s text:c="3"/>. The cap of 1000 keeps one short tag from building a
                // huge string before the length check in append().
                budget.append(text, QString(ok && count > 0 ? std::min(count, 1000) : 1, u' '));
            } else if (item.name() == QLatin1String("tab")) {
                budget.append(text, u"\t");
            } else if (item.name() == QLatin1String("line-break")) {
                budget.append(text, u"\n");
            }
        } else if (item.isEndElement()) {
            --depth;
        }
    }
}

// One cell; the reader ends at its end.
Spreadsheet::Cell ods_cell(XmlPart &xml)
{
    const QXmlStreamAttributes a = xml.xml().attributes();
    // `type` is a view into the text held by `a`, so `a` has to stay alive as long as `type` is
    // used.
    const QStringView type = a.value(kOfficeNs, QLatin1String("value-type"));
    Spreadsheet::Cell cell;
    // Numbers come from the stored value and not from the paragraph, which may be rounded: 1.5
    // displayed as "2" is read as "1.5".
    if (type == QLatin1String("float") || type == QLatin1String("percentage") || type == QLatin1String("currency"))
        cell.text = Spreadsheet::number_text(a.value(kOfficeNs, QLatin1String("value")).toDouble());
    else if (type == QLatin1String("boolean"))
        cell.text = a.value(kOfficeNs, QLatin1String("boolean-value")) == QLatin1String("true") ? QStringLiteral("1")
                                                                                               : QStringLiteral("0");
    else if (type == QLatin1String("time"))
        cell.text = a.value(kOfficeNs, QLatin1String("time-value")).toString();
    // These types are complete without their paragraphs, so the rest of the cell is skipped.
    // Texts, dates and cells without a type go on to the loop below.
    if (!cell.text.isEmpty()) {
        xml.skip_element();
        return cell;
    }
    // The paragraphs, one line each; a comment on the cell (<office:annotation>) is no part of it.
    bool first = true;
    int depth = 1;
    while (depth > 0 && xml.next()) {
        const QXmlStreamReader &item = xml.xml();
        if (is_start(item, kTextNs, QLatin1String("p")) || is_start(item, kTextNs, QLatin1String("h"))) {
            // The line break goes in front of each paragraph but the first, so "A" and "B" become
            // two lines and no break is left at the end. `paragraph` consumes its own end tag,
            // which is why `depth` is not raised for it.
            if (!std::exchange(first, false))
                xml.budget().append(cell.text, u"\n");
            paragraph(xml, cell.text);
        } else if (is_start(item, kOfficeNs, QLatin1String("annotation"))) {
            xml.skip_element();
        } else if (item.isStartElement()) {
            ++depth;
        } else if (item.isEndElement()) {
            --depth;
        }
    }
    // A formula without a result: written by a library that leaves the computing to the program.
    if (type.isEmpty() && cell.text.isEmpty() && a.hasAttribute(kTableNs, QLatin1String("formula")))
        cell.unread = true;
    // A date shows as its paragraph says.
    if (type == QLatin1String("date")) {
        const QString value = a.value(kOfficeNs, QLatin1String("date-value")).toString();
        // A value with a time, such as "2025-01-31T08:30:00", gives its day through the first ten
        // characters.
        cell.date = QDate::fromString(value.left(10), Qt::ISODate);
        if (cell.text.isEmpty())
            cell.text = value;
    }
    return cell;
}

void read_ods(const QString &path, const Spreadsheet::SheetSeen &sheet_seen, const Spreadsheet::Rows &rows,
              ReadBudget &budget)
{
    Archive archive(path, budget);
    RowCollector collector(budget, rows);
    bool table_seen = false;
    archive.read(QStringLiteral("content.xml"), [&](XmlPart &xml) {
        // The table styles that hide a table, from the styles before the tables.
        QSet<QString> hiding_styles;
        QString table_style;
        // Only the first table is wanted, so reading ends with it and later tables are not parsed.
        while (!table_seen && xml.next()) {
            const QXmlStreamReader &item = xml.xml();
            if (is_start(item, kStyleNs, QLatin1String("style"))) {
                // Remembers which table style the reader is in. A style of another family empties
                // the name, so that its properties are not credited to the table style before it.
                table_style = item.attributes().value(kStyleNs, QLatin1String("family")) == QLatin1String("table")
                                  ? item.attributes().value(kStyleNs, QLatin1String("name")).toString()
                                  : QString();
            } else if (is_start(item, kStyleNs, QLatin1String("table-properties")) && !table_style.isEmpty()
                       && item.attributes().value(kTableNs, QLatin1String("display")) == QLatin1String("false")) {
                xml.budget().keep(table_style);
                hiding_styles.insert(table_style);
            }
            if (!is_start(item, kTableNs, QLatin1String("table")))
                continue;
            table_seen = true;
            const QXmlStreamAttributes table = item.attributes();
            sheet_seen({table.value(kTableNs, QLatin1String("name")).toString(),
                        hiding_styles.contains(table.value(kTableNs, QLatin1String("style-name")).toString())});
            // The first table: its rows, also inside row groups and header rows.
            int row = 1;
            // Groups and header rows raise the depth and are walked into. Rows do not count,
            // because the loop inside consumes them up to their end tag.
            int depth = 1;
            while (depth > 0 && xml.next()) {
                if (is_start(xml.xml(), kTableNs, QLatin1String("table-row"))) {
                    const int rows_repeated = repeat(xml.xml(), QLatin1String("number-rows-repeated"));
                    int column = 1;
                    while (xml.next()) {
                        const QXmlStreamReader &item = xml.xml();
                        // A cell covered by a merged one still takes up its column and has to be
                        // counted, or the cells after it would move to the left.
                        if (is_start(item, kTableNs, QLatin1String("table-cell"))
                            || is_start(item, kTableNs, QLatin1String("covered-table-cell"))) {
                            // Read before `ods_cell`, which moves the reader past the cell's start
                            // tag and its attributes.
                            const int columns_repeated = repeat(item, QLatin1String("number-columns-repeated"));
                            const Spreadsheet::Cell cell = ods_cell(xml);
                            if (!cell.is_empty()) {
                                Spreadsheet::check_extent(budget.file(), row, column + columns_repeated - 1);
                                for (int c = 0; c < columns_repeated; ++c)
                                    collector.set(row, column + c, cell);
                            }
                            // Empty cells may be repeated in huge numbers up to the edge of the
                            // sheet. A step of max_columns + 1 is enough to put whatever follows
                            // beyond the limit, so a larger one is cut to that.
                            column += std::min(columns_repeated, Spreadsheet::max_columns + 1);
                        } else if (item.isStartElement()) {
                            xml.skip_element();
                        } else if (item.isEndElement()) {
                            // Cells and other children are consumed together with their end tags,
                            // so an end tag seen here is that of the row.
                            break;
                        }
                    }
                    // A row at 5 that is repeated three times is handed on as the rows 5, 6 and 7.
                    collector.finish(row, row + rows_repeated - 1);
                    row += std::min(rows_repeated, Spreadsheet::max_rows + 1);
                } else if (xml.xml().isStartElement()) {
                    ++depth;
                } else if (xml.xml().isEndElement()) {
                    --depth;
                }
            }
        }
    });
    // A document without a table, such as a renamed text document, ends up here.
    if (!table_seen)
        not_a_spreadsheet(path);
}

} // namespace

namespace Spreadsheet {

void read_first_sheet(const QString &path, const SheetSeen &sheet, const Rows &rows, const WorkerProgress *progress)
{
    // Any suffix but the two named below goes to the .xlsx reader, where a file that is no ZIP
    // archive is refused by Archive.
    const QString suffix = QFileInfo(path).suffix();
    ReadBudget budget(path, progress);
    if (suffix == QLatin1String("xls"))
        read_xls(path, sheet, rows, budget);
    else if (suffix == QLatin1String("ods"))
        read_ods(path, sheet, rows, budget);
    else
        read_xlsx(path, sheet, rows, budget);
}

void check_extent(const QString &file_name, int row, int column)
{
    // Both limits are inclusive and count from 1. The readers ask only for cells and rows with
    // content, so empty space beyond the limits does no harm.
    if (row <= max_rows && column <= max_columns)
        return;
    throw KovraApplicationError(not_imported(file_name, tr("Sie hat Inhalt in Zeile {row}, Spalte {column}. Eine "
                                                           "Teilnehmerliste darf höchstens {rows} Zeilen und {columns} "
                                                           "Spalten haben.")
                                                            .replace("{row}", QString::number(row))
                                                            .replace("{column}", QString::number(column))
                                                            .replace("{rows}", QString::number(max_rows))
                                                            .replace("{columns}", QString::number(max_columns))));
}

QString not_imported(const QString &file, const QString &reason)
{
    return tr("Die Datei \"{file}\" wird nicht importiert: {reason}").replace("{file}", file).replace("{reason}", reason);
}

QString number_text(double value)
{
    // Whole numbers are written without a decimal point or exponent, so 3.0 gives "3". Below 1e15
    // they are exact in a double and fit into qint64, and the finite test keeps NaN and infinity
    // from the cast.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    // Fifteen digits hide the noise of binary fractions: 0.1 + 0.2 comes out as "0.3".
    return QString::number(value, 'g', 15);
}

} // namespace Spreadsheet
