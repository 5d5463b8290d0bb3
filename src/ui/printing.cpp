/*
 * Sets up the printer's page, words the outcome of a print, loads the logo, and guards the writing
 * of a PDF. PdfOutput expects a fixed order: construct it, write to temporary_file(), destroy the
 * writer, then call finish(), which checks the file and renames it over the target. Each refusal
 * on that way is thrown as an exception, and the temporary file goes with the object. BusyBoxes
 * holds the one box of a download and closes the old one before it shows another.
 */
#include "ui/printing.h"

#include "core/error_text.h"
#include "core/exceptions.h"
#include "core/helper.h"
#include "database/database.h"
#include "ui/progress_box.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>
#include <QStorageInfo>
#include <QSvgRenderer>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace {

// Millimetres; lists keep 20 mm on the left for punching.
QMarginsF seitenraender(bool left_margin)
{
    // The order is left, top, right, bottom: 210 mm of A4 width leave 180 mm for a list and 190 mm
    // for a certificate.
    return QMarginsF(left_margin ? 20 : 10, 10, 10, 10);
}

} // namespace

namespace Printing {

void druckvorbereitung(QPrinter &printer, bool left_margin, const QString &output_filename)
{
#ifndef Q_OS_WIN
    if (!output_filename.isEmpty()) {
        // A name ending in .pdf switches the printer to PDF output, so the native format has to be
        // set after the name, not before it.
        printer.setOutputFileName(QFileInfo(output_filename).absoluteFilePath());
        printer.setOutputFormat(QPrinter::NativeFormat);
    }
#else
    Q_UNUSED(output_filename)
#endif
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(seitenraender(left_margin), QPageLayout::Millimeter);
}

QSizeF list_page_size(qreal screen_dpi, bool left_margin)
{
    const QPageLayout seite(QPageSize(QPageSize::A4), QPageLayout::Portrait, seitenraender(left_margin),
                            QPageLayout::Millimeter);
    // There are 72 points to an inch: a list's 180 mm are about 510 points, which at 96 dpi make
    // about 680 screen pixels.
    return seite.paintRect(QPageLayout::Point).size() * (screen_dpi / 72.0);
}

QString print_message(const QPrinter &printer)
{
    // The name alone proves nothing, since druckvorbereitung() can leave one on a printer in
    // native format.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return saved_text(printer.outputFileName());
    return tr("Gedruckt: ") + printer.printerName();
}

QString saved_text(const QString &path)
{
    return tr("Gespeichert: ") + QDir::toNativeSeparators(path);
}

QString cancelled_text(const QString &reason)
{
    return tr("Druck abgebrochen: ") + reason;
}

QImage own_logo_image(const QString &path, qreal dots_per_point)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return QImage();
    // At 300 dpi a point has 4.17 dots, which makes the box 417 x 208 pixels.
    const QSize box = QSizeF(100 * dots_per_point, 50 * dots_per_point).toSize();
    const QString suffix = info.suffix().toLower();
    if (QStringList{"gif", "jpg", "jpeg", "png"}.contains(suffix)) {
        // The result can be smaller than the box: 800 x 200 pixels become 417 x 104 in a box of
        // 417 x 208. A file that cannot be decoded stays a null image.
        const QImage image(path);
        return image.isNull() ? image : image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (suffix != "svg")
        return QImage();
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return QImage();
    QImage image(box, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the drawing need not cover them all.
    image.fill(Qt::transparent);
    // A square drawing in a box of 417 x 208 becomes 208 x 208 and starts at x = 209, flush right.
    const QSizeF drawing = renderer.viewBoxF().size().scaled(QSizeF(box), Qt::KeepAspectRatio);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(box.width() - drawing.width(), 0), drawing));
    return image;
}

QString get_own_logo(int event_id)
{
    const QVariant data = KovraDatabase::select_one_field(
        QStringLiteral("SELECT urkunden_daten FROM veranstaltungen WHERE id = :id"), {{":id", event_id}});
    // No value or a NULL means no logo, and there is no JSON to look into.
    if (!data.isValid() || data.isNull())
        return QString();
    return get_json_field(data, QStringLiteral("image_path")).toString();
}

} // namespace Printing

namespace {

// The reason a PDF did not come out whole.
QString pdf_failure_reason(const QString &folder)
{
    // The printer names no write error; an exhausted disk is the usual one.
    if (QStorageInfo(folder).bytesAvailable() < 64 * 1024)
        return tr("Der Datenträger ist voll.");
    return tr("Die Datei wurde nicht vollständig geschrieben.");
}

// Never returns, so the code after each call can count on the check having passed.
[[noreturn]] void refuse_pdf(const QString &target, const QString &reason)
{
    throw KovraRuntimeException(tr("Die PDF-Datei {0} konnte nicht gespeichert werden: {1}")
                                    .replace(QLatin1String("{0}"), QDir::toNativeSeparators(target))
                                    .replace(QLatin1String("{1}"), reason));
}

// A whole PDF ends with its end-of-file marker (a line end may follow).
bool is_whole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return false;
    // Reads the last 32 bytes at most: from 968 in a file of 1000 bytes, from 0 in one of 20.
    file.seek(std::max<qint64>(0, file.size() - 32));
    return file.readAll().contains("%%EOF");
}

} // namespace

PdfOutput::PdfOutput(const QString &target) : m_target(target)
{
    const QFileInfo info(m_target);
    // In the target's own folder, hence on the same file system, where a rename can replace the
    // target. For liste.pdf the name starts with ".liste.pdf.", and Qt fills in the X's.
    m_temporary = std::make_unique<QTemporaryFile>(info.absolutePath() + QStringLiteral("/.") + info.fileName()
                                                   + QStringLiteral(".XXXXXX"));
    if (!m_temporary->open())
        refuse_pdf(m_target, file_error_text(*m_temporary));
    // Closing keeps the file and its name; the writer opens it again by that name.
    m_temporary->close();
}

// Defined here because the header only declares QTemporaryFile, and unique_ptr needs the full type
// to delete it.
PdfOutput::~PdfOutput() = default;

QString PdfOutput::temporary_file() const
{
    return m_temporary->fileName();
}

void PdfOutput::finish(bool ok)
{
    const QString temporary = m_temporary->fileName();
    // On a throw auto-remove is still on, so the temporary file goes with this object and the
    // target stays untouched.
    if (!ok || !is_whole(temporary))
        refuse_pdf(m_target, pdf_failure_reason(QFileInfo(m_target).absolutePath()));
    // rename() replaces an earlier file of that name in one step.
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(temporary).toStdString(), QFile::encodeName(m_target).toStdString(),
                            error);
    if (error)
        refuse_pdf(m_target, file_error_text(QString::fromLocal8Bit(error.message())));
    // The temporary file is gone; the target must not go with it.
    m_temporary->setAutoRemove(false);
}

BusyBoxes::BusyBoxes(QWidget *parent) : m_parent(parent) {}

void BusyBoxes::download_progress_show(const QString &title, const QString &text,
                                       std::shared_ptr<WorkerProgress> progress)
{
    download_progress_close();
    m_download_progress = new ProgressBox(m_parent, title, text, std::move(progress));
}

void BusyBoxes::download_progress_close()
{
    ProgressBox::close_box(m_download_progress);
    // A closed box is deleted later from the event loop, so the QPointer would still point to it
    // for a while.
    m_download_progress = nullptr;
}

QProgressDialog *BusyBoxes::download_progress() const
{
    return m_download_progress;
}
