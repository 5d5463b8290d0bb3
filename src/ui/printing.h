#pragma once
// Printing of the rich-text lists (start lists, bib lists, result lists, certificates) on A4 with
// a footer "Velmor V… / Seite N von M" and optional logos on page 1 (PagedPrint paints them), the
// PDF file that is renamed into place only when whole, and the busy box of a download.

#include <QImage>
#include <QPointer>
#include <QSizeF>
#include <QString>

#include <memory>

class QPrinter;
class QTemporaryFile;
class QProgressDialog;
class QWidget;
class WorkerProgress;

namespace Printing {

// Sets the printer to A4. `left_margin` leaves 20 mm on the left for punching (lists);
// certificates pass false. A given `output_filename` becomes the print dialog's default for
// printing to a file. The document is fitted to the page where it is printed (PagedPrint).
void druckvorbereitung(QPrinter &printer, bool left_margin = true, const QString &output_filename = QString());

// The printable width and height of an A4 page in screen units.
QSizeF list_page_size(qreal screen_dpi, bool left_margin = true);

// What the status bar says after a print: "Gespeichert: <file>" for a PDF file, else
// "Gedruckt: <printer>".
QString print_message(const QPrinter &printer);

// "Gespeichert: <file>" with the path as the system writes it.
QString saved_text(const QString &path);
// "Druck abgebrochen: <reason>": nothing was printed or written.
QString cancelled_text(const QString &reason);

// The own logo as drawn at `dots_per_point` printer pixels per point: raster images fit into
// 100 x 50 points, SVG drawings are rendered into a transparent box of exactly 100 x 50 points,
// flush right and top. A missing, unreadable or unknown file gives a null image.
QImage own_logo_image(const QString &path, qreal dots_per_point);

// The image chosen on the certificates page for the event, or "" when there is none.
QString get_own_logo(int event_id);

} // namespace Printing

// A PDF file written whole or not at all: the writer writes a temporary file beside the target,
// which becomes the target only when the painter ended well and the file is whole, so a full disk
// never leaves a cut or empty PDF (nor replaces a good one).
class PdfOutput
{
public:
    // Makes the temporary file beside `target`. Throws KovraRuntimeException, naming the file and
    // the reason, when none can be made there.
    explicit PdfOutput(const QString &target);
    // Removes a temporary file still there.
    ~PdfOutput();

    // After the painter ended (`ok`: its result): the temporary file becomes the target. Throws
    // KovraRuntimeException naming the file and the reason when it is not whole; no file is left
    // then and an earlier file of that name stays as it was.
    void finish(bool ok);
    // The file the writer writes; removed unless it became the target.
    QString temporary_file() const;

private:
    QString m_target;
    std::unique_ptr<QTemporaryFile> m_temporary;
};

// The application-modal busy box of the main window's running download or import: at most one.
class BusyBoxes
{
public:
    explicit BusyBoxes(QWidget *parent);

    // Replaces a shown download or import box by a new one, which shows the rows done and offers
    // Abbrechen, cancelling `progress` (see ProgressBox).
    void download_progress_show(const QString &title, const QString &text, std::shared_ptr<WorkerProgress> progress);
    void download_progress_close();

    QProgressDialog *download_progress() const;

private:
    QWidget *m_parent;
    QPointer<QProgressDialog> m_download_progress;
};
