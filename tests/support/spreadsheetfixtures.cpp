/*
 * Assembles the XML parts of a small workbook around the caller's fragments and hands them to
 * ZipFixtures::zip as name and content pairs. Both builders work alike: xml() puts the declaration
 * in front of a part's root element, and around() sets the caller's pieces between the opening and
 * closing markup. Fragments go in unescaped, so the caller must pass well-formed XML that uses the
 * namespace prefixes declared here.
 */
#include "support/spreadsheetfixtures.h"

namespace SpreadsheetFixtures {

namespace {

QByteArray xml(const char *root)
{
    // An XML declaration may stand only at the very start of a document, so a part passes through
    // here once, with its root element first.
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>)") + root;
}

Content around(const QByteArray &before, const Content &inside, const QByteArray &after)
{
    // Joins lists of pieces, not bytes: the caller's pieces stay separate entries, and a huge part
    // is not built up in memory here.
    return Content{{before}} + inside + Content{{after}};
}

} // namespace

// Cells refer to shared strings by position, counted from zero: a cell of type s with the value 0
// shows the first item of `strings`. With the defaults the strings and styles parts are still
// written, just without entries.
QByteArray xlsx(const Content &rows, const Content &strings, const QByteArray &styles, const QByteArray &first_sheet)
{
    const QByteArray main_ns = R"( xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
    const QByteArray rels_ns = R"( xmlns="http://schemas.openxmlformats.org/package/2006/relationships")";
    const QByteArray type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    // Readers find the parts through a chain of references: _rels/.rels names the workbook, and a
    // sheet's r:id is looked up in workbook.xml.rels, where rId1 leads to sheet1.xml and rId3 to
    // sheet2.xml. An id or path changed at one end must change at the other. The first sheet's
    // target is relative to the xl folder, while the second's starts at the package root, so a
    // reader has to resolve both forms.
    return ZipFixtures::zip({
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
             R"(<sheets><sheet name="Teilnehmer" sheetId="1" r:id="rId1" )" + first_sheet
           + R"(/><sheet name="Notizen" sheetId="2" r:id="rId3"/></sheets></workbook>)"}}},
        {"xl/_rels/workbook.xml.rels",
         {{xml("<Relationships") + rels_ns + R"(><Relationship Id="rId1" Type=")" + type
           + R"(worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type=")" + type
           + R"(sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId3" Type=")" + type
           + R"(worksheet" Target="/xl/worksheets/sheet2.xml"/><Relationship Id="rId4" Type=")" + type
           + R"(styles" Target="styles.xml"/></Relationships>)"}}},
        {"xl/worksheets/sheet1.xml",
         around(xml("<worksheet") + main_ns + "><sheetData>", rows, "</sheetData></worksheet>")},
        {"xl/worksheets/sheet2.xml",
         {{xml("<worksheet") + main_ns
           + R"(><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>nicht importieren</t></is></c></row></sheetData></worksheet>)"}}},
        {"xl/sharedStrings.xml", around(xml("<sst") + main_ns + ">", strings, "</sst>")},
        {"xl/styles.xml", {{xml("<styleSheet") + main_ns + ">" + styles + "</styleSheet>"}}},
    });
}

QByteArray ods(const Content &tables, const QByteArray &styles)
{
    // OpenDocument wants the mimetype entry first in the package, so keep it ahead of content.xml.
    // Cell text stands directly in the tables here, which is why no shared-strings part is needed.
    return ZipFixtures::zip({
        {"mimetype", {{"application/vnd.oasis.opendocument.spreadsheet"}}},
        {"content.xml",
         around(xml(R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
                    R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
                    R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
                    R"(xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" office:version="1.2">)"
                    "<office:automatic-styles>" + styles + "</office:automatic-styles><office:body><office:spreadsheet>"),
                tables, "</office:spreadsheet></office:body></office:document-content>")},
    });
}

} // namespace SpreadsheetFixtures
