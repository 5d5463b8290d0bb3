#include "ui/printing.h"

#include "core/buildsettings.h"
#include "core/exceptions.h"
#include "core/helper.h"
#include "database/database.h"
#include "ui/progress_box.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageRanges>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QSvgRenderer>
#include <QTemporaryFile>
#include <QTextDocument>
#include <QTextEdit>

#include <filesystem>
#include <system_error>

namespace {

// Screen units kept free at the foot of every page for the footer.
constexpr qreal footer_room = 20.0;
// Footer geometry in points from the top-left corner of the printable area.
constexpr qreal footer_baseline = 785.0;
constexpr qreal footer_width = 505.0;
constexpr qreal logo_top = 5.0;

// Millimetres; lists keep 20 mm on the left for punching.
QMarginsF seitenraender(bool left_margin)
{
    return QMarginsF(left_margin ? 20 : 10, 10, 10, 10);
}

QSizeF printable_screen_size(const QPrinter &printer, qreal screen_dpi)
{
    return printer.pageLayout().paintRect(QPageLayout::Point).size() * (screen_dpi / 72.0);
}

void draw_footer(QPainter &painter, qreal f, int page, int pages)
{
    const qreal h = painter.fontMetrics().height();
    const qreal bottom = footer_baseline * f;
    const qreal split = 2.0 / 3.0 * footer_width * f;
    const QString program = QString::fromUtf8(BuildSettings::APP_NAME) + " V" + BuildSettings::VERSION;
    painter.drawText(QRectF(QPointF(0, bottom - h), QPointF(split, bottom)), Qt::AlignLeft, program);
    painter.drawText(QRectF(QPointF(split, bottom - h), QPointF(footer_width * f, bottom)), Qt::AlignRight,
                     "Seite " + QString::number(page) + " von " + QString::number(pages));
}

void draw_logos(QPainter &painter, qreal f, bool quistor_logo, const QString &own_logo)
{
    if (quistor_logo) {
        const QImage logo(QStringLiteral(":/startseite/velmor.png"));
        if (!logo.isNull())
            painter.drawImage(QPointF(0, logo_top * f),
                              logo.scaled(QSizeF(50 * f, 50 * f).toSize(), Qt::KeepAspectRatio,
                                          Qt::SmoothTransformation));
    }
    if (own_logo.isEmpty())
        return;
    const QImage image = Printing::own_logo_image(own_logo, f);
    if (!image.isNull())
        painter.drawImage(QPointF(footer_width * f - image.width(), logo_top * f), image);
}

} // namespace

namespace Printing {

void druckvorbereitung(QTextEdit *text_edit, QPrinter &printer, bool left_margin, const QString &output_filename)
{
    druckvorbereitung(*text_edit->document(), text_edit->logicalDpiX(), printer, left_margin, output_filename);
}

void druckvorbereitung(QTextDocument &document, qreal screen_dpi, QPrinter &printer, bool left_margin,
                       const QString &output_filename)
{
#ifndef Q_OS_WIN
    if (!output_filename.isEmpty()) {
        printer.setOutputFileName(QFileInfo(output_filename).absoluteFilePath());
        printer.setOutputFormat(QPrinter::NativeFormat);
    }
#else
    Q_UNUSED(output_filename)
#endif
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(seitenraender(left_margin), QPageLayout::Millimeter);
    // Every new page size lays the whole document out again, which takes long for a long list.
    const QSizeF page = printable_screen_size(printer, screen_dpi);
    if (document.pageSize() != page)
        document.setPageSize(page);
}

QSizeF listenseite(qreal screen_dpi, bool left_margin)
{
    const QPageLayout seite(QPageSize(QPageSize::A4), QPageLayout::Portrait, seitenraender(left_margin),
                            QPageLayout::Millimeter);
    return seite.paintRect(QPageLayout::Point).size() * (screen_dpi / 72.0);
}

int druck_mit_fusszeile(QTextDocument &document, qreal screen_dpi, QPrinter &printer, bool quistor_logo,
                        const QString &own_logo)
{
    if (printer.pageLayout().pageSize().id() == QPageSize::Letter)
        printer.setPageSize(QPageSize(QPageSize::A4));
    if (printer.outputFormat() == QPrinter::PdfFormat)
        printer.setColorMode(QPrinter::Color);

    const QSizeF screen = printable_screen_size(printer, screen_dpi);
    const qreal w = screen.width();
    const qreal h = screen.height();
    const QSizeF device = printer.pageLayout().paintRectPixels(printer.resolution()).size();
    const qreal f = printer.resolution() / 72.0;
    const qreal page_height = h - footer_room;
    document.setPageSize(QSizeF(w, page_height));
    // The paged layout moves lines that would be cut to the next page, so its page count is the
    // one that holds all content; a document that exactly fills its pages gets no blank one.
    const int pages = qMax(1, document.pageCount());

    const QPageRanges ranges = printer.pageRanges();
    const int first = ranges.isEmpty() ? (printer.fromPage() > 0 ? printer.fromPage() : 1) : ranges.firstPage();
    const int last = ranges.isEmpty() ? (printer.toPage() > 0 ? printer.toPage() : 9999) : ranges.lastPage();

    PdfAusgabe pdf(printer);
    QPainter painter;
    if (!painter.begin(&printer)) {
        pdf.abschliessen(false);
        return 0;
    }
    int printed = 0;
    for (int n = 1; n <= pages && n <= last; ++n) {
        if (n < first || (!ranges.isEmpty() && !ranges.contains(n)))
            continue;
        if (printed > 0)
            printer.newPage();
        ++printed;
        painter.save();
        painter.scale(device.width() / w, device.height() / h);
        painter.translate(0, -(n - 1) * page_height);
        document.drawContents(&painter, QRectF(0, (n - 1) * page_height, w, page_height));
        painter.restore();
        draw_footer(painter, f, n, pages);
        if (n == 1)
            draw_logos(painter, f, quistor_logo, own_logo);
    }
    pdf.abschliessen(painter.end());
    return printed;
}

void drucken(QTextDocument &document, QPrinter &printer)
{
    PdfAusgabe pdf(printer);
    document.print(&printer);
    // print() says nothing of its painter; the file check tells.
    pdf.abschliessen(true);
}

QString druck_meldung(const QPrinter &printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return gespeichert(printer.outputFileName());
    return tr("Gedruckt: ") + printer.printerName();
}

QString gespeichert(const QString &path)
{
    return tr("Gespeichert: ") + QDir::toNativeSeparators(path);
}

int druck_mit_fusszeile(QTextEdit *text_edit, QPrinter &printer, const BusyBoxes &busy, bool quistor_logo,
                        const QString &own_logo)
{
    QPointer<QProgressDialog> box = busy.druckvorgang_progress_modal();
    const auto close_box = qScopeGuard([box] {
        if (box)
            box->close();
    });
    return druck_mit_fusszeile(*text_edit->document(), text_edit->logicalDpiX(), printer, quistor_logo, own_logo);
}

QImage own_logo_image(const QString &path, qreal dots_per_point)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return QImage();
    const QSize box = QSizeF(100 * dots_per_point, 50 * dots_per_point).toSize();
    const QString suffix = info.suffix().toLower();
    if (QStringList{"gif", "jpg", "jpeg", "png"}.contains(suffix)) {
        const QImage image(path);
        return image.isNull() ? image : image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (suffix != "svg")
        return QImage();
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return QImage();
    QImage image(box, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QSizeF drawing = renderer.viewBoxF().size().scaled(QSizeF(box), Qt::KeepAspectRatio);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(box.width() - drawing.width(), 0), drawing));
    return image;
}

QString get_own_logo(int event_id)
{
    const QVariant data = KovraDatabase::select_one_field(
        QStringLiteral("SELECT urkunden_daten FROM veranstaltungen WHERE id = :id"), {{":id", event_id}});
    if (!data.isValid() || data.isNull())
        return QString();
    return get_json_field(data, QStringLiteral("image_path")).toString();
}

} // namespace Printing

namespace {

// The reason a PDF did not come out whole.
QString pdf_grund(const QString &ordner)
{
    // The printer names no write error; an exhausted disk is the usual one.
    if (QStorageInfo(ordner).bytesAvailable() < 64 * 1024)
        return tr("Der Datenträger ist voll.");
    return tr("Die Datei wurde nicht vollständig geschrieben.");
}

[[noreturn]] void pdf_fehler(const QString &ziel, const QString &grund)
{
    throw KovraRuntimeException(tr("Die PDF-Datei {0} konnte nicht gespeichert werden: {1}")
                                    .replace(QLatin1String("{0}"), QDir::toNativeSeparators(ziel))
                                    .replace(QLatin1String("{1}"), grund));
}

// A whole PDF ends with its end-of-file marker (a line end may follow).
bool ist_ganz(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return false;
    file.seek(std::max<qint64>(0, file.size() - 32));
    return file.readAll().contains("%%EOF");
}

} // namespace

PdfAusgabe::PdfAusgabe(QPrinter &printer) : m_printer(printer)
{
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty())
        return;
    m_ziel = printer.outputFileName();
    const QFileInfo ziel(m_ziel);
    m_temporaer = std::make_unique<QTemporaryFile>(ziel.absolutePath() + QStringLiteral("/.") + ziel.fileName()
                                                   + QStringLiteral(".XXXXXX"));
    if (!m_temporaer->open())
        pdf_fehler(m_ziel, m_temporaer->errorString());
    m_temporaer->close();
    printer.setOutputFileName(m_temporaer->fileName());
}

PdfAusgabe::~PdfAusgabe()
{
    if (!m_ziel.isEmpty())
        m_printer.setOutputFileName(m_ziel);
}

void PdfAusgabe::abschliessen(bool ok)
{
    if (m_ziel.isEmpty())
        return;
    const QString temporaer = m_temporaer->fileName();
    if (!ok || !ist_ganz(temporaer))
        pdf_fehler(m_ziel, pdf_grund(QFileInfo(m_ziel).absolutePath()));
    // rename() replaces an earlier file of that name in one step.
    std::error_code fehler;
    std::filesystem::rename(QFile::encodeName(temporaer).toStdString(), QFile::encodeName(m_ziel).toStdString(),
                            fehler);
    if (fehler)
        pdf_fehler(m_ziel, QString::fromLocal8Bit(fehler.message()));
    // The temporary file is gone; the target must not go with it.
    m_temporaer->setAutoRemove(false);
}

BusyBoxes::BusyBoxes(QWidget *parent) : m_parent(parent) {}

QProgressDialog *BusyBoxes::progress_modal(const QString &title, const QString &text) const
{
    auto *box = new QProgressDialog(text, QString(), 0, 0, m_parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(title);
    box->setCancelButton(nullptr);
    box->setWindowModality(Qt::ApplicationModal);
    box->setMinimumDuration(0);
    box->show();
    QApplication::processEvents();
    return box;
}

QProgressDialog *BusyBoxes::druckvorgang_progress_modal() const
{
    return progress_modal(tr("Druckvorgang läuft"), tr("Bitte warte, bis der Druckvorgang abgeschlossen ist..."));
}

void BusyBoxes::download_progress_show(const QString &title, const QString &text,
                                       std::shared_ptr<WorkerProgress> progress)
{
    download_progress_close();
    m_download_progress = new ProgressBox(m_parent, title, text, std::move(progress));
}

void BusyBoxes::download_progress_close()
{
    ProgressBox::close_box(m_download_progress);
    m_download_progress = nullptr;
}

QProgressDialog *BusyBoxes::download_progress() const
{
    return m_download_progress;
}
