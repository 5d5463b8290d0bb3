/*
 * Prints documents to PDF files in a temporary directory and reads them back with pdftotext and
 * pdfinfo, which must be installed. A printer first goes through druckvorbereitung, then
 * PageSetup::of takes its layout, and PagedPrint prints either everything with print_all or sheet
 * by sheet with begin, next_page and end. Further slots check the scaling of a user's logo, its
 * path in the database and the progress box of a download. The slots share only the temporary
 * directory.
 */
#include "support/testdb.h"
#include "support/testmain.h"
#include "ui/paged_print.h"
#include "ui/printing.h"
#include "ui/progress_box.h"

#include "core/ping_probe.h"
#include "core/q_worker.h"
#include "database/database.h"

#include <QPageRanges>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>

#include <optional>
#include <tuple>

namespace {

// Documents are laid out in units of 1/96 inch, so a length in points is multiplied by 96/72: 510
// points become 680 units.
constexpr qreal screen_dpi = 96.0;

// Returns the tool's output, or an empty string if it does not finish within 20 seconds or exits
// with an error. Callers do not test for that separately; their checks on the content fail on an
// empty string.
QString run_tool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A document that fills `pages` pages of the footed layout, the last one only partly.
void fill_document(QTextDocument &document, QPrinter &printer, int pages)
{
    // The printer's layout must be set before PageSetup::of reads it, and the document's page size
    // must be set before the probe below copies it.
    Printing::druckvorbereitung(printer);
    PagedPrint::prepare(document, screen_dpi, PageSetup::of(printer), true);
    QTextDocument probe;
    probe.setPageSize(document.pageSize());
    QTextCursor cursor(&document);
    QTextCursor probe_cursor(&probe);
    for (int line = 1; probe.pageCount() < pages || (probe.pageCount() == pages && line % 7 != 0); ++line) {
        const QString text = QStringLiteral("Zeile %1 der Startliste").arg(line);
        cursor.insertText(text + "\n");
        probe_cursor.insertText(text + "\n");
    }
}

} // namespace

class TestPrinting : public QObject
{
    Q_OBJECT

private:
    // Shared by the slots and deleted with its contents at the end of the run, so each file
    // written here needs a name of its own.
    QTemporaryDir m_dir;

private slots:
    void preparation_fits_the_document_to_a4()
    {
        QPrinter printer(QPrinter::HighResolution);
        QTextDocument document;
        Printing::druckvorbereitung(printer);
        QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A4);
        PagedPrint::prepare(document, screen_dpi, PageSetup::of(printer), false);
        // Qt keeps page sizes in whole points, so the area is 510 by 785 points.
        QVERIFY(qAbs(document.pageSize().width() - 680.3) < 1);
        // 785 points give 1046.7 units, while the unrounded area would give 1046.9; the tolerance
        // covers this rounding to whole points.
        QVERIFY(qAbs(document.pageSize().height() - 1046.9) < 1.5);
        // Lists keep 20 screen units of each page for the footer.
        PagedPrint::prepare(document, screen_dpi, PageSetup::of(printer), true);
        QVERIFY(qAbs(document.pageSize().height() - 1026.9) < 1.5);

        Printing::druckvorbereitung(printer, false);
        PagedPrint::prepare(document, screen_dpi, PageSetup::of(printer), false);
        // With false, the side margins are 28.346 points each, which is 10 mm. The text width
        // grows from about 680 to about 718 units.
        QVERIFY(qAbs(document.pageSize().width() - (595.276 - 2 * 28.346) * 96 / 72) < 1);
    }

    void footer_counts_the_whole_document_data()
    {
        // A from of 0 means no range is set. A to of 0 next to a real from means an open end,
        // which the test passes on as 9999; the eleven-page row thus prints pages 10 and 11.
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("letter");
        QTest::addColumn<QStringList>("footers");

        QTest::newRow("all pages") << 3 << 0 << 0 << false
                                   << QStringList{"Seite 1 von 3", "Seite 2 von 3", "Seite 3 von 3"};
        QTest::newRow("range of the dialog") << 5 << 2 << 3 << false
                                             << QStringList{"Seite 2 von 5", "Seite 3 von 5"};
        QTest::newRow("letter becomes a4") << 1 << 0 << 0 << true << QStringList{"Seite 1 von 1"};
        QTest::newRow("eleven pages") << 11 << 10 << 0 << false << QStringList{"Seite 10 von 11", "Seite 11 von 11"};
    }

    void footer_counts_the_whole_document()
    {
        QFETCH(int, pages);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, letter);
        QFETCH(QStringList, footers);

        const QString pdf = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".pdf");
        QPrinter printer(QPrinter::HighResolution);
        QTextDocument document;
        fill_document(document, printer, pages);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        if (from > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            // Empties the printer's list of ranges, so that the range set on the next line is the
            // only one.
            printer.setPageRanges(QPageRanges());
            printer.setFromTo(from, to > 0 ? to : 9999);
        }
        // Comes after fill_document has laid the text out for A4, so printer and document disagree
        // at this point. The pdfinfo check at the end still expects A4 sheets.
        if (letter)
            printer.setPageSize(QPageSize(QPageSize::Letter));

        PagedPrint print(document, screen_dpi, PageSetup::of(printer),
                         {.footer = true, .quistor_logo = true, .own_logo = {}});
        QVERIFY(print.print_all(printer));
        // printed() counts the sheets put out, not the pages of the document: 2 for pages 2 to 3
        // of 5.
        QCOMPARE(print.printed(), footers.size());

        // pdftotext ends each page with a form feed, so the split gives one string per sheet, and
        // the empty piece behind the last one is dropped.
        const QStringList sheets = run_tool("pdftotext", {"-layout", pdf, "-"}).split('\f', Qt::SkipEmptyParts);
        QCOMPARE(sheets.size(), footers.size());
        for (int i = 0; i < footers.size(); ++i) {
            QVERIFY2(sheets[i].contains(footers[i]), qPrintable(sheets[i].right(200)));
            QVERIFY(sheets[i].contains("Velmor V1.4.0"));
            QCOMPARE(sheets[i].count(footers[i]), 1);
        }
        QVERIFY(run_tool("pdfinfo", {pdf}).contains("(A4)"));
    }

    // A long list printed a few pages at a time looks as the same parts printed in one document:
    // a cut table's rows, a row with a border at a page's top, text between tables, a table of its
    // own widths cut by a page, a page break, and pages chosen.
    void a_long_list_paged_through_prints_as_in_one_document()
    {
        const QString body = "<body style=\"font-family: 'DejaVu Sans Mono'; font-size: 9pt; margin-top: 0\">";
        const QString table = "<table cellspacing=\"0\" width=\"100%\">";
        QStringList parts;
        QString part = body + "<h3>Ergebnisliste</h3>" + table;
        // Every 15 rows a part is closed and a new table begun, so the 400 rows spread over 27
        // parts, the last of which starts at row 390. Class headings come at multiples of 90,
        // which are also multiples of 15, so each of them opens a part.
        for (int row = 0; row < 400; ++row) {
            if (row > 0 && row % 15 == 0) {
                parts << part + "</table></body>";
                part = body + table;
            }
            if (row % 90 == 0)
                part += "<tr><td colspan=\"4\" style=\"padding-top: 6px\">Klasse " + QString::number(row) + "</td></tr>";
            const QString border = row % 37 == 0 ? " style=\"border-top: 1px solid black\"" : "";
            // Each arg() replaces the lowest marker still present, in all its places, so border,
            // number, club and seconds must follow in this order. Row 37 gets a border, "SC 37"
            // and the time "1:07,12".
            part += QString("<tr><td%1>%2</td><td%1>Läufer %2, Vorname</td><td%1>SC %3</td>"
                            "<td align=\"right\"%1>1:0%4,12</td></tr>")
                        .arg(border)
                        .arg(row)
                        .arg(row % 60)
                        .arg(row % 10);
        }
        part += "</table><h4>Nicht platzierte Teilnehmer</h4><table cellspacing=\"0\">";
        for (int row = 0; row < 70; ++row)
            part += QString("<tr><td>%1</td><td>Ausgefallen %1</td></tr>").arg(row);
        parts << part + "</table><div style=\"page-break-after: always\">&nbsp;</div><h4>Zuschlag</h4></body>";
        const QList<QTextLength> spalten{QTextLength(QTextLength::PercentageLength, 10),
                                         QTextLength(QTextLength::PercentageLength, 45),
                                         QTextLength(QTextLength::PercentageLength, 25),
                                         QTextLength(QTextLength::PercentageLength, 20)};
        // Renders part i in a document of its own and appends it at the end of the target. Both
        // ways of printing use this same function, so a difference in the output can only come
        // from the paging.
        const PagedPrint::Parts append = [&parts, &spalten](qsizetype i, QTextDocument &document) {
            QTextDocument teil;
            teil.setHtml(parts.at(i));
            for (QTextFrame *frame : teil.rootFrame()->childFrames())
                if (auto *tabelle = qobject_cast<QTextTable *>(frame); tabelle && tabelle->columns() == 4) {
                    // Fixed percentages keep the columns in line from part to part; otherwise each
                    // table would size them by its own rows. Only tables of four columns are
                    // meant, and the two-column list of unplaced runners keeps its own widths.
                    QTextTableFormat format = tabelle->format();
                    format.setColumnWidthConstraints(spalten);
                    tabelle->setFormat(format);
                }
            // The root frame spans the whole document, so its format, with the body's margins, is
            // taken once, from the first part.
            if (i == 0)
                document.rootFrame()->setFrameFormat(teil.rootFrame()->frameFormat());
            QTextCursor ende(&document);
            ende.movePosition(QTextCursor::End);
            ende.insertFragment(QTextDocumentFragment(&teil));
        };
        QTextDocument ganz;
        for (qsizetype i = 0; i < parts.size(); ++i)
            append(i, ganz);
        const PagedPrint::Options options{.footer = true, .quistor_logo = false, .own_logo = {}};
        // Prints either the whole document or the parts and returns success, page count and
        // extracted text. The range starts at page 2, so the paged run also has to get past a page
        // it does not print.
        const auto print = [&](const QString &name, bool in_teilen) {
            QPrinter printer(QPrinter::HighResolution);
            Printing::druckvorbereitung(printer);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(m_dir.filePath(name));
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(2, 9999);
            std::optional<PagedPrint> paged;
            if (in_teilen)
                paged.emplace(parts.size(), append, screen_dpi, PageSetup::of(printer), options);
            else
                paged.emplace(ganz, screen_dpi, PageSetup::of(printer), options);
            const bool ok = paged->print_all(printer);
            return std::tuple(ok, paged->pages(), run_tool("pdftotext", {"-layout", m_dir.filePath(name), "-"}));
        };
        const auto [ganz_ok, ganz_seiten, ganz_text] = print("ganz.pdf", false);
        const auto [teile_ok, teile_seiten, teile_text] = print("teile.pdf", true);
        QVERIFY(ganz_ok && teile_ok);
        QVERIFY(ganz_seiten >= 8);
        QCOMPARE(teile_seiten, ganz_seiten);
        // "Ausgefallen 69" is the last table row and "Zuschlag" stands behind the page break, so
        // the text reaches the end of the list. The check also keeps two empty texts from a failed
        // tool from passing as equal.
        QVERIFY(ganz_text.contains("Ausgefallen 69") && ganz_text.contains("Zuschlag"));
        QCOMPARE(teile_text, ganz_text);
    }

    // The pages painted leave the document the list is paged through, and nothing of them stays.
    void a_long_list_paged_through_keeps_no_page_it_has_printed()
    {
        const QString body = "<body style=\"font-family: 'DejaVu Sans Mono'; font-size: 9pt\">";
        QStringList parts;
        // 400 parts of 15 rows make 6000 rows; part 1 holds rows 15 to 29.
        for (int part = 0; part < 400; ++part) {
            QString html = body + "<table cellspacing=\"0\" width=\"100%\">";
            for (int row = part * 15; row < (part + 1) * 15; ++row)
                html += QString("<tr><td>%1</td><td>Läufer %1, Vorname</td><td>SC %2</td></tr>").arg(row).arg(row % 60);
            parts << html + "</table></body>";
        }
        const PagedPrint::Parts append = [&parts](qsizetype i, QTextDocument &document) {
            QTextDocument part;
            part.setHtml(parts.at(i));
            QTextCursor end(&document);
            end.movePosition(QTextCursor::End);
            end.insertFragment(QTextDocumentFragment(&part));
        };
        QPrinter printer(QPrinter::HighResolution);
        Printing::druckvorbereitung(printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_dir.filePath("lang.pdf"));
        PagedPrint paged(parts.size(), append, screen_dpi, PageSetup::of(printer), {});
        QVERIFY2(paged.pages() > 30, qPrintable(QString::number(paged.pages())));
        QVERIFY(paged.begin(printer));
        // The reading at page 5 is the baseline, so memory taken for the start and the first pages
        // does not count, only growth afterwards.
        qint64 after_page_5 = 0;
        while (paged.next_page())
            if (paged.page() == 5)
                after_page_5 = PingProbe::heap_in_use();
        const qint64 kept = PingProbe::heap_in_use() - after_page_5;
        QVERIFY(paged.end());
        // The limit of 1 MiB covers all later pages together. With 31 pages, that is about 40 KiB
        // for each of the 26 pages after the fifth, so keeping painted pages would soon exceed it.
        QVERIFY2(kept < 1024 * 1024, qPrintable(QString("%1 bytes kept after %2 pages").arg(kept).arg(paged.pages())));
    }

    void own_logo_is_scaled_into_its_box()
    {
        // Device pixels per point at 600 dpi, about 8.33. The logo's box of 100 by 50 points thus
        // becomes 833 by 417 pixels.
        const qreal f = 600.0 / 72.0;
        const QString png = m_dir.filePath("logo.png");
        QImage wide(400, 100, QImage::Format_RGB32);
        wide.fill(Qt::red);
        QVERIFY(wide.save(png));
        const QImage raster = Printing::own_logo_image(png, f);
        // The 4:1 picture is limited by the width of the box: 100 points wide and 25 high, so 833
        // by 208 pixels, without being padded to the full box.
        QCOMPARE(raster.size(), QSizeF(100 * f, 25 * f).toSize());

        const QString svg = m_dir.filePath("logo.SVG");
        QFile file(svg);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">"
                   "<rect width=\"10\" height=\"10\" fill=\"#0000ff\"/></svg>");
        file.close();
        const QImage drawing = Printing::own_logo_image(svg, f);
        // A drawing, unlike a picture, fills the whole box. The square is scaled to 50 by 50
        // points and set to the right, so the left half stays transparent and the pixels just
        // right of the middle are already blue. The suffix in capitals has to work as well.
        QCOMPARE(drawing.size(), QSizeF(100 * f, 50 * f).toSize());
        QCOMPARE(qAlpha(drawing.pixel(5, 5)), 0);
        QCOMPARE(drawing.pixelColor(drawing.width() - 5, 5), QColor(Qt::blue));
        QCOMPARE(drawing.pixelColor(drawing.width() / 2 + 5, drawing.height() - 5), QColor(Qt::blue));

        const QString text = m_dir.filePath("logo.txt");
        // The copy still holds a valid PNG; it is refused for its suffix alone. Callers get a null
        // image for this as for a file that does not exist.
        QVERIFY(QFile::copy(png, text));
        QVERIFY(Printing::own_logo_image(text, f).isNull());
        QVERIFY(Printing::own_logo_image(m_dir.filePath("fehlt.png"), f).isNull());
    }

    void own_logo_path_is_read_from_the_certificates()
    {
        TestDb db;
        // get_own_logo takes only the event's id and finds the database through the default
        // connection, so this must be open first.
        db.open_default_connection();
        KovraDatabase::exec("INSERT INTO veranstaltungen (id, bezeichnung, urkunden_daten) VALUES "
                            "(1, 'Mit Logo', '{\"image_path\": \"/tmp/logo.png\"}'), (2, 'Ohne', NULL), "
                            "(3, 'Kaputt', '{kein json')");
        QCOMPARE(Printing::get_own_logo(1), QString("/tmp/logo.png"));
        QCOMPARE(Printing::get_own_logo(2), QString());
        QCOMPARE(Printing::get_own_logo(3), QString());
        QCOMPARE(Printing::get_own_logo(99), QString());
    }

    void second_download_box_replaces_the_first()
    {
        QWidget window;
        BusyBoxes boxes(&window);
        const auto progress = std::make_shared<WorkerProgress>();
        boxes.download_progress_show("Download läuft", "Liste 1", progress);
        // QPointer becomes null once the dialog is deleted, so the check below can tell a deleted
        // box from a hidden one without touching freed memory.
        QPointer<QProgressDialog> first = boxes.download_progress();
        boxes.download_progress_show("Import läuft", "Liste 2", progress);
        // No event loop runs here, so deletions requested with deleteLater are carried out by
        // hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first || !first->isVisible());
        // Both boxes share one progress object. Replacing the first must not count as Abbrechen,
        // or the worker of the second would be told to stop.
        QVERIFY(!progress->cancelled());
        QProgressDialog *box = boxes.download_progress();
        QVERIFY(box->isVisible());
        QCOMPARE(box->labelText(), QString("Liste 2"));
        QCOMPARE(box->windowTitle(), QString("Import läuft"));

        // The rows the worker reports, and Abbrechen, which asks it to stop while the box stays.
        progress->report(12000, 50000);
        // The label follows the report with a delay, so QTRY_COMPARE keeps processing events until
        // the text matches or its time runs out.
        QTRY_COMPARE(box->labelText(), "Liste 2\n" + ProgressBox::rows_text(12000, 50000));
        QCOMPARE(ProgressBox::rows_text(12000, 50000),
                 "Zeile " + QLocale().toString(12000) + " von " + QLocale().toString(50000));
        auto *abbrechen = box->findChild<QPushButton *>();
        QCOMPARE(abbrechen->text(), QString("Abbrechen"));
        abbrechen->click();
        QVERIFY(progress->cancelled());
        QVERIFY(box->isVisible());
        QVERIFY(!abbrechen->isEnabled());
        QVERIFY(box->labelText().startsWith("Wird abgebrochen"));
        // Closing it by hand counts as Abbrechen too; the worker's end closes it.
        box->close();
        QVERIFY(box->isVisible());
        boxes.download_progress_close();
        QVERIFY(!boxes.download_progress());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Both boxes were children of the window, so an empty list shows that they are deleted and
        // not merely hidden.
        QVERIFY(window.findChildren<QProgressDialog *>().isEmpty());
    }
};

KOVRA_TEST_MAIN(TestPrinting)
#include "tst_printing.moc"
