#include "support/testdb.h"
#include "support/testmain.h"
#include "ui/paged_print.h"
#include "ui/printing.h"
#include "ui/progress_box.h"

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

namespace {

constexpr qreal screen_dpi = 96.0;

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
        QVERIFY(qAbs(document.pageSize().height() - 1046.9) < 1.5);
        // Lists keep 20 screen units of each page for the footer.
        PagedPrint::prepare(document, screen_dpi, PageSetup::of(printer), true);
        QVERIFY(qAbs(document.pageSize().height() - 1026.9) < 1.5);

        Printing::druckvorbereitung(printer, false);
        PagedPrint::prepare(document, screen_dpi, PageSetup::of(printer), false);
        QVERIFY(qAbs(document.pageSize().width() - (595.276 - 2 * 28.346) * 96 / 72) < 1);
    }

    void footer_counts_the_whole_document_data()
    {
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
            printer.setPageRanges(QPageRanges());
            printer.setFromTo(from, to > 0 ? to : 9999);
        }
        if (letter)
            printer.setPageSize(QPageSize(QPageSize::Letter));

        PagedPrint print(document, screen_dpi, PageSetup::of(printer),
                         {.footer = true, .quistor_logo = true, .own_logo = {}});
        QVERIFY(print.print_all(printer));
        QCOMPARE(print.printed(), footers.size());

        const QStringList sheets = run_tool("pdftotext", {"-layout", pdf, "-"}).split('\f', Qt::SkipEmptyParts);
        QCOMPARE(sheets.size(), footers.size());
        for (int i = 0; i < footers.size(); ++i) {
            QVERIFY2(sheets[i].contains(footers[i]), qPrintable(sheets[i].right(200)));
            QVERIFY(sheets[i].contains("Velmor V1.4.0"));
            QCOMPARE(sheets[i].count(footers[i]), 1);
        }
        QVERIFY(run_tool("pdfinfo", {pdf}).contains("(A4)"));
    }

    void own_logo_is_scaled_into_its_box()
    {
        const qreal f = 600.0 / 72.0;
        const QString png = m_dir.filePath("logo.png");
        QImage wide(400, 100, QImage::Format_RGB32);
        wide.fill(Qt::red);
        QVERIFY(wide.save(png));
        const QImage raster = Printing::own_logo_image(png, f);
        QCOMPARE(raster.size(), QSizeF(100 * f, 25 * f).toSize());

        const QString svg = m_dir.filePath("logo.SVG");
        QFile file(svg);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">"
                   "<rect width=\"10\" height=\"10\" fill=\"#0000ff\"/></svg>");
        file.close();
        const QImage drawing = Printing::own_logo_image(svg, f);
        QCOMPARE(drawing.size(), QSizeF(100 * f, 50 * f).toSize());
        QCOMPARE(qAlpha(drawing.pixel(5, 5)), 0);
        QCOMPARE(drawing.pixelColor(drawing.width() - 5, 5), QColor(Qt::blue));
        QCOMPARE(drawing.pixelColor(drawing.width() / 2 + 5, drawing.height() - 5), QColor(Qt::blue));

        const QString text = m_dir.filePath("logo.txt");
        QVERIFY(QFile::copy(png, text));
        QVERIFY(Printing::own_logo_image(text, f).isNull());
        QVERIFY(Printing::own_logo_image(m_dir.filePath("fehlt.png"), f).isNull());
    }

    void own_logo_path_is_read_from_the_certificates()
    {
        TestDb db;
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
        QPointer<QProgressDialog> first = boxes.download_progress();
        boxes.download_progress_show("Import läuft", "Liste 2", progress);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first || !first->isVisible());
        QVERIFY(!progress->cancelled());
        QProgressDialog *box = boxes.download_progress();
        QVERIFY(box->isVisible());
        QCOMPARE(box->labelText(), QString("Liste 2"));
        QCOMPARE(box->windowTitle(), QString("Import läuft"));

        // The rows the worker reports, and Abbrechen, which asks it to stop while the box stays.
        progress->report(12000, 50000);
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
        QVERIFY(window.findChildren<QProgressDialog *>().isEmpty());
    }
};

KOVRA_TEST_MAIN(TestPrinting)
#include "tst_printing.moc"
