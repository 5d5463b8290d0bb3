/*
 * Unpacks an OLE2 compound file held in memory and walks the BIFF records inside it to fill a
 * FirstSheet. CompoundFile loads the allocation tables and directory, then joins the workbook's
 * sectors into one byte array. Records steps through that array twice: over the workbook's
 * globals, which give encoding, formats and sheet offsets, and over the cells of the chosen sheet.
 * The second pass depends on the first, since a cell names its format by a position in the list
 * gathered there. The little-endian readers give 0 outside the data, so code that must tell a
 * missing value from a zero checks sizes itself.
 */
#include "preparation/xls_records.h"

#include "core/helper.h"
#include "preparation/number_format.h"

#include <QByteArrayView>
#include <QStringDecoder>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace XlsRecords {

namespace {

// The upper bound is at + 2, so a value cut off by the end of the data counts as missing: with 5
// bytes, offset 3 is read and offset 4 gives 0. The wider readers follow the same rule.
quint16 u16(QByteArrayView data, qsizetype at)
{
    return at >= 0 && at + 2 <= data.size() ? qFromLittleEndian<quint16>(data.data() + at) : 0;
}

quint32 u32(QByteArrayView data, qsizetype at)
{
    return at >= 0 && at + 4 <= data.size() ? qFromLittleEndian<quint32>(data.data() + at) : 0;
}

quint64 u64(QByteArrayView data, qsizetype at)
{
    return at >= 0 && at + 8 <= data.size() ? qFromLittleEndian<quint64>(data.data() + at) : 0;
}

quint8 u8(QByteArrayView data, qsizetype at)
{
    return at >= 0 && at < data.size() ? quint8(data.at(at)) : 0;
}

double f64(QByteArrayView data, qsizetype at)
{
    // The bytes are put in order as an integer first and then copied bit by bit into the double,
    // which keeps the bounds check of u64() and gives 0.0 beyond the data.
    const quint64 bits = u64(data, at);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// ---- The OLE2 compound file: sectors chained through an allocation table, small streams in a
// mini stream of their own, and a directory of named streams. ----

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr qsizetype kEntrySize = 128;
constexpr qsizetype kMiniSectorSize = 64;

// Keeps a reference to the caller's file, so the QByteArray must outlive the object. The streams
// it returns are copies and may be kept longer. root_stream() needs a file for which ok() is true,
// because it reads directory entry 0 without a check.
class CompoundFile
{
public:
    explicit CompoundFile(const QByteArray &file) : m_file(file) { m_ok = open(); }

    bool ok() const { return m_ok; }

    // The stream of the root storage named like the first of `names` that it has (letter case
    // ignored); nothing when it has none or the stream is broken.
    std::optional<QByteArray> root_stream(const QStringList &names) const
    {
        const qsizetype entries = m_directory.size() / kEntrySize;
        std::vector<bool> seen(size_t(entries), false);
        // Entry 0 is the root storage, and offset 76 holds its child, the top of the tree that
        // links the root's entries.
        std::vector<quint32> pending{u32(entry(0), 76)};
        QHash<QString, quint32> streams;
        while (!pending.empty()) {
            const quint32 id = pending.back();
            pending.pop_back();
            // The marker for "no link" lies far above the number of entries and drops out here.
            // The check of `seen` ends a tree whose links run in a circle.
            if (id >= quint32(entries) || seen[id])
                continue;
            seen[id] = true;
            const QByteArrayView e = entry(id);
            // Offsets 68 and 72 are the left and right siblings. The child link of these entries
            // is not followed, so a stream inside a nested storage is not found.
            pending.push_back(u32(e, 68));
            pending.push_back(u32(e, 72));
            // The stored length is in bytes and includes the closing null character: "Book" has 10
            // bytes, and 10 / 2 - 1 gives its 4 characters. The field has room for 64 bytes, so a
            // larger length is cut.
            const int name_bytes = std::min<int>(u16(e, 64), 64);
            if (u8(e, 66) == 2 && name_bytes >= 2) {
                const auto *name = reinterpret_cast<const char16_t *>(e.data());
                streams.insert(QString::fromUtf16(name, name_bytes / 2 - 1).toLower(), id);
            }
        }
        // The order of `names` decides, not the order in the directory.
        for (const QString &name : names) {
            const auto it = streams.constFind(name.toLower());
            if (it == streams.cend())
                continue;
            const QByteArrayView e = entry(it.value());
            // Files with 512-byte sectors use the lower four bytes of the size; the upper four may
            // hold leftovers there and are not read.
            const quint64 size = m_sector_size == 512 ? u32(e, 120) : u64(e, 120);
            // A stream smaller than the cutoff lies in the mini stream, a larger one in ordinary
            // sectors. Its start number counts in a different table in each case, so the choice
            // must be right.
            return read(u32(e, 116), size, size < m_cutoff);
        }
        return std::nullopt;
    }

private:
    bool open()
    {
        const QByteArrayView file(m_file);
        // The header takes 512 bytes. With this size granted, the header fields read below all lie
        // inside the file.
        if (file.size() < 512 || !file.startsWith(kSignature))
            return false;
        const quint16 shift = u16(file, 0x1E);
        // A shift of 9 gives sectors of 512 bytes, 12 gives 4096. The value at 0x20 is the shift
        // for mini sectors, and 6 stands for the 64 bytes that kMiniSectorSize assumes.
        if ((shift != 9 && shift != 12) || u16(file, 0x20) != 6)
            return false;
        m_sector_size = qsizetype(1) << shift;
        m_cutoff = u32(file, 0x38);
        const quint64 sectors = quint64(file.size() / m_sector_size);
        const quint32 fat_sectors = u32(file, 0x2C);
        // This bounds the lists below by the size of the file, so a forged count cannot make them
        // reserve more.
        if (fat_sectors > sectors)
            return false;
        // The allocation table's own sectors: 109 in the header, the rest in a chain of DIFAT sectors.
        std::vector<quint32> fat_list;
        for (int i = 0; i < 109 && fat_list.size() < fat_sectors; ++i)
            fat_list.push_back(u32(file, 0x4C + 4 * i));
        quint32 difat = u32(file, 0x44);
        // The last number in a DIFAT sector links to the next one, which leaves 127 of the 128
        // numbers in a 512-byte sector for the table.
        const qsizetype per_difat = m_sector_size / 4 - 1;
        for (quint64 step = 0; fat_list.size() < fat_sectors; ++step) {
            const QByteArrayView s = sector(difat);
            // More steps than the file has sectors means that the chain loops. A marker instead of
            // a sector number gives an empty view and fails here as well.
            if (step > sectors || s.size() != m_sector_size)
                return false;
            for (qsizetype i = 0; i < per_difat && fat_list.size() < fat_sectors; ++i)
                fat_list.push_back(u32(s, 4 * i));
            difat = u32(s, 4 * per_difat);
        }
        m_fat.reserve(fat_list.size() * size_t(m_sector_size / 4));
        // The sectors are joined in list order, so that m_fat[n] is the sector that follows sector
        // n. Skipping one would shift the entries after it, hence the failure on a short sector.
        for (const quint32 n : fat_list) {
            const QByteArrayView s = sector(n);
            if (s.size() != m_sector_size)
                return false;
            for (qsizetype i = 0; i < m_sector_size / 4; ++i)
                m_fat.push_back(u32(s, 4 * i));
        }
        // read() follows m_fat, so the directory can be loaded only once that table is complete.
        // The same holds for the tables and the mini stream below.
        const std::optional<QByteArray> directory = read(u32(file, 0x30), std::nullopt, false);
        if (!directory || directory->size() < kEntrySize)
            return false;
        m_directory = *directory;
        // When the file has no small streams, the start is the end-of-chain marker and read()
        // gives an empty array, not a failure.
        const std::optional<QByteArray> minifat = read(u32(file, 0x3C), std::nullopt, false);
        if (!minifat)
            return false;
        for (qsizetype i = 0; i + 4 <= minifat->size(); i += 4)
            m_minifat.push_back(u32(*minifat, i));
        // The root entry's own data is the mini stream. It lies in ordinary sectors whatever its
        // size, so the cutoff does not apply to it.
        const QByteArrayView root = entry(0);
        const std::optional<QByteArray> ministream =
            read(u32(root, 116), m_sector_size == 512 ? u32(root, 120) : u64(root, 120), false);
        if (!ministream)
            return false;
        m_ministream = *ministream;
        return true;
    }

    // `id` must be below the number of whole entries; the slice is not checked here.
    QByteArrayView entry(quint32 id) const
    {
        return QByteArrayView(m_directory).sliced(qsizetype(id) * kEntrySize, kEntrySize);
    }

    // The bytes of sector `n`; fewer at the end of the file, none beyond it.
    QByteArrayView sector(quint32 n) const
    {
        // The header fills the place of one sector, so sector 0 starts at byte 512 or 4096.
        const qint64 offset = (qint64(n) + 1) * m_sector_size;
        // The numbers from 0xFFFFFFFC up are markers in the table, not sectors.
        if (n >= kEndOfChain - 2 || offset >= m_file.size())
            return {};
        return QByteArrayView(m_file).sliced(offset, std::min<qint64>(m_sector_size, m_file.size() - offset));
    }

    // The bytes of mini sector `n`; none beyond the mini stream.
    QByteArrayView mini_sector(quint32 n) const
    {
        const qint64 offset = qint64(n) * kMiniSectorSize;
        if (offset >= m_ministream.size())
            return {};
        const qint64 length = std::min<qint64>(kMiniSectorSize, m_ministream.size() - offset);
        return QByteArrayView(m_ministream).sliced(offset, length);
    }

    // The `size` bytes of the chain of (mini) sectors from `start`, the whole chain without a
    // size; nothing when the chain leaves its table or its file, or ends before `size`.
    std::optional<QByteArray> read(quint32 start, std::optional<quint64> size, bool mini) const
    {
        const std::vector<quint32> &table = mini ? m_minifat : m_fat;
        // A chain of distinct sectors holds no more than the data they lie in; a longer one loops.
        const quint64 longest = quint64(mini ? m_ministream.size() : m_file.size());
        // A size beyond the data is refused before a byte is copied.
        if (size && *size > longest)
            return std::nullopt;
        QByteArray bytes;
        // The loop ends at the marker or once enough bytes are there. A size of 0 follows no link
        // and gives an empty array, whatever `start` is.
        for (quint32 n = start; n != kEndOfChain && (!size || quint64(bytes.size()) < *size);) {
            const QByteArrayView piece = mini ? mini_sector(n) : sector(n);
            // The index into the table is checked before the link is read, and the length check
            // ends a chain that loops.
            if (n >= table.size() || piece.isEmpty() || quint64(bytes.size()) > longest)
                return std::nullopt;
            bytes.append(piece);
            n = table[n];
        }
        if (!size)
            return bytes;
        if (quint64(bytes.size()) < *size)
            return std::nullopt;
        // The last sector is seldom full: 100 bytes take two mini sectors, and the 128 bytes read
        // are cut to 100.
        bytes.truncate(qsizetype(*size));
        return bytes;
    }

    const QByteArray &m_file;
    bool m_ok = false;
    qsizetype m_sector_size = 512;
    quint32 m_cutoff = 4096;
    // Both tables give for a sector number the number of the next one in its chain.
    std::vector<quint32> m_fat;
    std::vector<quint32> m_minifat;
    QByteArray m_directory;
    QByteArray m_ministream;
};

// ---- The BIFF record stream: records of a type and a length up to 8224 bytes. ----

namespace Type {
constexpr quint16 Formula = 0x0006;
constexpr quint16 Eof = 0x000A;
constexpr quint16 DateMode = 0x0022;
constexpr quint16 FilePass = 0x002F;
constexpr quint16 Continue = 0x003C;
constexpr quint16 CodePage = 0x0042;
constexpr quint16 BoundSheet = 0x0085;
constexpr quint16 MulRk = 0x00BD;
constexpr quint16 Xf = 0x00E0;
constexpr quint16 Number = 0x0203;
constexpr quint16 String = 0x0207;
constexpr quint16 Rk = 0x027E;
constexpr quint16 Format = 0x041E;
constexpr quint16 Bof = 0x0809;
} // namespace Type

// `data` is a view into the stream, without the four bytes of type and length, and is valid as
// long as the stream is.
struct Record
{
    quint16 type = 0;
    QByteArrayView data;
};

class Records
{
public:
    Records(QByteArrayView stream, qsizetype at) : m_stream(stream), m_at(at) {}

    // False at the end of the stream, and when a record runs past it (broken()).
    bool next(Record &record)
    {
        // Fewer than four bytes left cannot hold a record header and count as the plain end, not
        // as broken.
        if (m_at < 0 || m_at + 4 > m_stream.size())
            return false;
        const quint16 length = u16(m_stream, m_at + 2);
        if (m_at + 4 + length > m_stream.size()) {
            m_broken = true;
            return false;
        }
        record = {u16(m_stream, m_at), m_stream.sliced(m_at + 4, length)};
        m_at += 4 + length;
        return true;
    }

    // The type of the record that next() gives next; 0 at the end.
    quint16 peek() const { return m_at >= 0 && m_at + 4 <= m_stream.size() ? u16(m_stream, m_at) : 0; }

    bool broken() const { return m_broken; }

private:
    QByteArrayView m_stream;
    qsizetype m_at;
    bool m_broken = false;
};

// Strings of BIFF8 (UTF-16 or its compressed form, by a flag byte) and of BIFF5 (bytes in the
// file's code page).
class Strings
{
public:
    // A code page that Qt does not know leaves the earlier setting in place, so m_code_page names
    // a usable decoder unless windows-1252 itself is missing. 1250 becomes "windows-1250".
    void set_code_page(quint16 code_page)
    {
        const QByteArray name =
            code_page == 10000 ? QByteArray("macintosh") : "windows-" + QByteArray::number(code_page);
        if (QStringDecoder(name.constData()).isValid())
            m_code_page = name;
    }

    void set_biff8(bool biff8) { m_biff8 = biff8; }

    // The string at `at` of `parts` (a record and its CONTINUE records), its length in a byte
    // (`short_count`) or two; nothing when it runs past them.
    std::optional<QString> read(const QList<QByteArrayView> &parts, qsizetype at, bool short_count) const
    {
        QByteArrayView data = parts.value(0);
        // `count` is in characters, not in bytes. If the length field is missing it reads as 0,
        // but `at` then lies beyond the data and the string is refused.
        qsizetype count = short_count ? u8(data, at) : u16(data, at);
        at += short_count ? 1 : 2;
        if (at > data.size())
            return std::nullopt;
        if (!m_biff8) {
            if (at + count > data.size())
                return std::nullopt;
            QStringDecoder decoder(m_code_page.constData());
            return QString(decoder.decode(data.sliced(at, count)));
        }
        // A BIFF8 string without a flag byte is accepted if it is empty.
        if (at >= data.size())
            return count == 0 ? std::optional<QString>(QString()) : std::nullopt;
        quint8 flags = quint8(data.at(at++));
        // These flags announce formatting runs and extra data. Their sizes stand before the
        // characters and are skipped; the data itself follows the text and is not needed.
        if (flags & 0x08)
            at += 2;
        if (flags & 0x04)
            at += 4;
        QString text;
        for (qsizetype part = 0; count > 0;) {
            const bool wide = flags & 0x01;
            // The sizes skipped above can move `at` past the end, which would make the difference
            // negative.
            const qsizetype available = std::max<qsizetype>(0, (data.size() - at) / (wide ? 2 : 1));
            // For 10 characters of which the first record holds 6, this takes 6, and the next
            // round takes the other 4 from the CONTINUE record. That record's flag byte may switch
            // between one and two bytes a character.
            const qsizetype take = std::min(count, available);
            for (qsizetype i = 0; i < take; ++i)
                text.append(wide ? QChar(u16(data, at + 2 * i)) : QChar(quint8(data.at(at + i))));
            at += take * (wide ? 2 : 1);
            count -= take;
            if (count == 0)
                break;
            // The rest goes on in the next CONTINUE record, behind a flag byte of its own.
            if (++part >= parts.size() || parts.at(part).isEmpty())
                return std::nullopt;
            data = parts.at(part);
            flags = quint8(data.at(0));
            at = 1;
        }
        return text;
    }

private:
    bool m_biff8 = true;
    QByteArray m_code_page = "windows-1252";
};

// Unpacks a number squeezed into 32 bits. Bit 1 marks an integer in the upper 30 bits, otherwise
// these are the top bits of a double whose lower 34 bits are zero. Bit 0 divides the result by
// 100. 49383 is 12345 * 4 + 3, so it gives 12345 / 100 = 123.45.
double rk_number(quint32 rk)
{
    double value = 0;
    if (rk & 0x02) {
        // The shift is made on the signed value, so negative integers keep their sign.
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return rk & 0x01 ? value / 100 : value;
}

// One BOUNDSHEET record. `offset` is where the sheet's own BOF record starts in the stream, a
// `state` other than 0 means hidden, and `type` 0 is a worksheet.
struct SheetEntry
{
    quint32 offset = 0;
    quint8 state = 0;
    quint8 type = 0;
    QString name;
};

QString broken_structure()
{
    return tr("Ihr Aufbau ist beschädigt.");
}

} // namespace

FirstSheet read_sheet(const QByteArray &file, const QString &name, const std::function<void(qint64)> &keep)
{
    FirstSheet sheet;
    // The oldest .xls files (Excel 2 to 4) are a bare record stream, which FreeXL reads alone.
    if (!QByteArrayView(file).startsWith(kSignature)) {
        sheet.name = name;
        return sheet;
    }
    const CompoundFile compound(file);
    const std::optional<QByteArray> stream =
        compound.ok() ? compound.root_stream({QStringLiteral("Workbook"), QStringLiteral("Book")}) : std::nullopt;
    if (!stream) {
        sheet.broken = broken_structure();
        return sheet;
    }

    // The workbook's globals: code page, date system, number formats, cell formats, sheets.
    Records globals(*stream, 0);
    Record record;
    if (!globals.next(record) || record.type != Type::Bof) {
        sheet.broken = broken_structure();
        return sheet;
    }
    // Other versions are read as BIFF5. The choice must be made before the first string is read,
    // because it sets the width of length fields and the encoding.
    const bool biff8 = u16(record.data, 0) == 0x0600;
    Strings strings;
    strings.set_biff8(biff8);
    QHash<quint16, QString> formats;
    std::vector<quint16> cell_formats;
    QList<SheetEntry> sheets;
    // The globals end at their own EOF record; the sheets' records follow later in the same
    // stream.
    while (globals.next(record) && record.type != Type::Eof) {
        switch (record.type) {
        case Type::FilePass:
            // The contents of the records after this one are encrypted, so reading stops at once.
            sheet.broken = tr("Sie ist mit einem Kennwort verschlüsselt.");
            return sheet;
        case Type::CodePage:
            // BIFF8 strings carry their encoding themselves. For BIFF5 the code page applies to
            // the strings read after this record.
            if (!biff8)
                strings.set_code_page(u16(record.data, 0));
            break;
        case Type::DateMode:
            sheet.date1904 = u16(record.data, 0) == 1;
            break;
        case Type::Format:
            // The format code's length takes one byte in BIFF5 and two in BIFF8. A code that
            // cannot be read is left out and the built-in one is used, if there is one.
            if (const std::optional<QString> code = strings.read({record.data}, 2, !biff8))
                formats.insert(u16(record.data, 0), *code);
            break;
        case Type::Xf:
            // Cells refer to a cell format by its position, so an entry is added for each XF
            // record, even a short one, which gives format 0.
            cell_formats.push_back(u16(record.data, 2));
            break;
        case Type::BoundSheet:
            if (const std::optional<QString> sheet_name = strings.read({record.data}, 6, true))
                sheets.append({u32(record.data, 0), u8(record.data, 4), u8(record.data, 5), *sheet_name});
            break;
        default:
            break;
        }
    }
    if (globals.broken()) {
        sheet.broken = broken_structure();
        return sheet;
    }
    // The sheet of that name, else the first worksheet.
    auto chosen = std::find_if(sheets.cbegin(), sheets.cend(), [&name](const SheetEntry &s) { return s.name == name; });
    if (chosen == sheets.cend())
        chosen = std::find_if(sheets.cbegin(), sheets.cend(), [](const SheetEntry &s) { return s.type == 0; });
    if (chosen == sheets.cend()) {
        sheet.broken = broken_structure();
        return sheet;
    }
    sheet.name = chosen->name;
    sheet.hidden = chosen->state != 0;

    // The date format of each cell format, "" for those that show no date.
    QStringList date_formats;
    for (const quint16 id : cell_formats) {
        // A format defined in the file goes before the built-in one of the same number.
        const QString code = formats.value(id, NumberFormat::builtin_date(id));
        date_formats.append(NumberFormat::shows_date(code) ? code : QString());
    }
    // Stores a number if its cell format shows a date and drops it otherwise. An `xf` beyond the
    // list gives an empty format and is dropped too.
    const auto number = [&](quint16 row, quint16 column, quint16 xf, double value) {
        const QString &format = date_formats.value(xf);
        if (format.isEmpty())
            return;
        // keep() runs before the entry is stored, so what it throws stops the read before the
        // table grows.
        keep(qint64(sizeof(DateCell)) + 16);
        sheet.dates.insert(cell_key(row, column), {value, format});
    };

    Records cells(*stream, chosen->offset);
    if (!cells.next(record) || record.type != Type::Bof) {
        sheet.broken = broken_structure();
        return sheet;
    }
    // A formula with a text result is followed by a STRING record that holds the text.
    std::optional<quint32> pending_text;
    // Charts embedded in the sheet bring their own BOF and EOF records. `depth` rises to 2 inside
    // one, where records are skipped, and falls back to 1 after it; the sheet's own EOF makes it 0
    // and ends the loop.
    for (int depth = 1; depth > 0 && cells.next(record);) {
        if (record.type == Type::Bof) {
            ++depth;
            continue;
        }
        if (record.type == Type::Eof) {
            --depth;
            continue;
        }
        if (depth > 1)
            continue;
        const QByteArrayView d = record.data;
        switch (record.type) {
        case Type::Formula: {
            // The fixed part of the record has 20 bytes, which covers the single bytes taken from
            // `d` below.
            if (d.size() < 20)
                break;
            const quint32 key = cell_key(u16(d, 0), u16(d, 2));
            Formula formula;
            pending_text.reset();
            // Bytes 6 to 13 hold the result. 0xFFFF in the last two says that it is no number, and
            // byte 6 then gives its kind.
            if (u16(d, 12) != 0xFFFF) {
                formula.kind = Formula::Kind::Number;
                formula.number = f64(d, 6);
                number(u16(d, 0), u16(d, 2), u16(d, 4), formula.number);
            } else if (d.at(6) == 0) {
                // The formula is stored as Unread for now. It stays so if no readable STRING
                // record follows.
                pending_text = key;
            } else if (d.at(6) == 1) {
                formula.kind = Formula::Kind::Boolean;
                formula.number = d.at(8) ? 1 : 0;
            } else if (d.at(6) == 2) {
                formula.kind = Formula::Kind::Error;
            } else if (d.at(6) == 3) {
                // Kind 3 is an empty text, for which no STRING record is awaited.
                formula.kind = Formula::Kind::Text;
            }
            keep(qint64(sizeof(Formula)) + 16);
            sheet.formulas.insert(key, formula);
            break;
        }
        case Type::String: {
            if (!pending_text)
                break;
            QList<QByteArrayView> parts{d};
            Record more;
            // peek() looks at the type first, so the record after the last CONTINUE is left for
            // the main loop.
            while (cells.peek() == Type::Continue && cells.next(more))
                parts.append(more.data);
            if (const std::optional<QString> text = strings.read(parts, 0, false)) {
                keep(2 * text->size());
                sheet.formulas[*pending_text] = {Formula::Kind::Text, 0, *text};
            }
            pending_text.reset();
            break;
        }
        case Type::Number:
            if (d.size() >= 14)
                number(u16(d, 0), u16(d, 2), u16(d, 4), f64(d, 6));
            break;
        case Type::Rk:
            if (d.size() >= 10)
                number(u16(d, 0), u16(d, 2), u16(d, 4), rk_number(u32(d, 6)));
            break;
        case Type::MulRk:
            // Row and first column come first, then six bytes per cell, then the last column in
            // two bytes. A record of 24 bytes holds 3 cells: i = 2 ends at byte 22, which is 24 -
            // 2, and i = 3 would end at 28.
            for (qsizetype i = 0; 4 + 6 * i + 6 <= d.size() - 2; ++i)
                number(u16(d, 0), quint16(u16(d, 2) + i), u16(d, 4 + 6 * i), rk_number(u32(d, 6 + 6 * i)));
            break;
        case Type::Continue:
            break;
        default:
            // Shared and array formulas come between a formula and its text; a cell does not.
            if (record.type != 0x04BC && record.type != 0x0221 && record.type != 0x0236)
                pending_text.reset();
            break;
        }
    }
    // What was gathered before the damage stays in `sheet`, so a caller has to look at `broken`
    // first.
    if (cells.broken())
        sheet.broken = broken_structure();
    return sheet;
}

} // namespace XlsRecords
