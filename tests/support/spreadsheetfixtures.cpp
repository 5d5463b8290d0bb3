#include "support/spreadsheetfixtures.h"

#include <QBuffer>

#include <quazip.h>
#include <quazipfile.h>
#include <zlib.h>

#include <algorithm>

namespace SpreadsheetFixtures {

namespace {

// Pieces are deflated in runs of about this size.
constexpr qint64 kRun = 1 << 20;

// `bytes` as raw deflate blocks that end on a byte boundary with the compressor's state reset, so
// that such blocks can follow each other; with `last` they end the stream.
QByteArray deflated(const QByteArray &bytes, bool last)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size())) + 64), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, last ? Z_FINISH : Z_FULL_FLUSH);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

struct Member
{
    QByteArray data;
    uLong crc = crc32(0, nullptr, 0);
    qint64 size = 0;

    // `bytes`, deflated once, `times` over.
    void add(const QByteArray &bytes, qint64 times)
    {
        const QByteArray blocks = deflated(bytes, false);
        const uLong crc_of_bytes = crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size()));
        for (qint64 i = 0; i < times; ++i) {
            data += blocks;
            crc = crc32_combine(crc, crc_of_bytes, z_off_t(bytes.size()));
        }
        size += bytes.size() * times;
    }
};

Member member_of(const Content &content)
{
    Member member;
    for (const Piece &piece : content) {
        if (piece.bytes.isEmpty() || piece.repeat < 1)
            continue;
        const qint64 per_run = std::clamp<qint64>(kRun / piece.bytes.size(), 1, piece.repeat);
        member.add(piece.bytes.repeated(per_run), piece.repeat / per_run);
        if (piece.repeat % per_run)
            member.add(piece.bytes.repeated(piece.repeat % per_run), 1);
    }
    member.data += deflated(QByteArray(), true);
    return member;
}

QByteArray xml(const char *root)
{
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>)") + root;
}

Content around(const QByteArray &before, const Content &inside, const QByteArray &after)
{
    return Content{{before}} + inside + Content{{after}};
}

} // namespace

QByteArray zip(const QList<QPair<QString, Content>> &members)
{
    QByteArray data;
    QBuffer buffer(&data);
    QuaZip archive(&buffer);
    archive.open(QuaZip::mdCreate);
    for (const auto &[name, content] : members) {
        const Member member = member_of(content);
        QuaZipNewInfo info(name);
        info.uncompressedSize = ulong(member.size);
        QuaZipFile file(&archive);
        file.open(QIODevice::WriteOnly, info, nullptr, quint32(member.crc), Z_DEFLATED, Z_BEST_COMPRESSION, true);
        file.write(member.data);
        file.close();
    }
    archive.close();
    return data;
}

QByteArray xlsx(const Content &rows, const Content &strings)
{
    const QByteArray main_ns = R"( xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
    const QByteArray rels_ns = R"( xmlns="http://schemas.openxmlformats.org/package/2006/relationships")";
    const QByteArray type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    return zip({
        {"[Content_Types].xml",
         {{xml(R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
               R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
               R"(<Default Extension="xml" ContentType="application/xml"/>)"
               R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
               R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
               R"(<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>)"
               "</Types>")}}},
        {"_rels/.rels",
         {{xml("<Relationships") + rels_ns + R"(><Relationship Id="rId1" Type=")" + type
           + R"(officeDocument" Target="xl/workbook.xml"/></Relationships>)"}}},
        {"xl/workbook.xml",
         {{xml("<workbook") + main_ns
           + R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
             R"(<sheets><sheet name="Teilnehmer" sheetId="1" r:id="rId1"/><sheet name="Notizen" sheetId="2" r:id="rId3"/></sheets></workbook>)"}}},
        {"xl/_rels/workbook.xml.rels",
         {{xml("<Relationships") + rels_ns + R"(><Relationship Id="rId1" Type=")" + type
           + R"(worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type=")" + type
           + R"(sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId3" Type=")" + type
           + R"(worksheet" Target="/xl/worksheets/sheet2.xml"/></Relationships>)"}}},
        {"xl/worksheets/sheet1.xml",
         around(xml("<worksheet") + main_ns + "><sheetData>", rows, "</sheetData></worksheet>")},
        {"xl/worksheets/sheet2.xml",
         {{xml("<worksheet") + main_ns
           + R"(><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>nicht importieren</t></is></c></row></sheetData></worksheet>)"}}},
        {"xl/sharedStrings.xml", around(xml("<sst") + main_ns + ">", strings, "</sst>")},
    });
}

QByteArray ods(const Content &tables)
{
    return zip({
        {"mimetype", {{"application/vnd.oasis.opendocument.spreadsheet"}}},
        {"content.xml",
         around(xml(R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
                    R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
                    R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2">)"
                    "<office:body><office:spreadsheet>"),
                tables, "</office:spreadsheet></office:body></office:document-content>")},
    });
}

} // namespace SpreadsheetFixtures
