/*
 * Shows a running worker's progress and passes the user's wish to stop on to it. The worker only
 * writes to the shared WorkerProgress, and a timer here reads it every 100 ms, so no signal per
 * row is needed. Abbrechen, Esc and the window's close button all lead to ask_to_stop(), which
 * leaves the box open; only close_box() sets m_ended and thereby lets it go.
 */
#include "ui/progress_box.h"

#include "core/helper.h"
#include "core/q_worker.h"

#include <QCloseEvent>
#include <QLocale>
#include <QPushButton>

namespace {

// Often enough to follow the rows, rare enough to cost the window nothing.
constexpr int refresh_ms = 100;

} // namespace

ProgressBox::ProgressBox(QWidget *parent, const QString &title, const QString &text,
                         std::shared_ptr<WorkerProgress> progress, Count count)
    : QProgressDialog(text, ::tr("Abbrechen"), 0, 0, parent), m_text(text), m_count(count),
      m_progress(std::move(progress))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    setMinimumDuration(0);
    // The box must neither reset nor hide by itself; its owner decides when it closes.
    setAutoReset(false);
    setAutoClose(false);
    // Abbrechen asks the worker; the box stays until the worker has ended. QProgressDialog joins
    // the two by name, so only a disconnect by name parts them.
    disconnect(this, SIGNAL(canceled()), this, SLOT(cancel()));
    connect(this, &QProgressDialog::canceled, this, &ProgressBox::ask_to_stop);
    connect(&m_refresh, &QTimer::timeout, this, &ProgressBox::refresh);
    m_refresh.start(refresh_ms);
    show();
}

void ProgressBox::close_box(QProgressDialog *box)
{
    if (!box)
        return;
    // Must be set before close(), or closeEvent() would take it for a cancel and keep the box
    // open.
    if (auto *progress_box = qobject_cast<ProgressBox *>(box))
        progress_box->m_ended = true;
    box->close();
}

void ProgressBox::closeEvent(QCloseEvent *event)
{
    if (m_ended) {
        // Goes past QProgressDialog::closeEvent(), which would emit canceled().
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
    ask_to_stop();
}

void ProgressBox::reject()
{
    // QDialog's close handling rejects the box too.
    if (m_ended)
        QProgressDialog::reject();
    else
        ask_to_stop();
}

void ProgressBox::ask_to_stop()
{
    // A second click or Esc changes nothing.
    if (m_ended || m_progress->cancelled())
        return;
    m_progress->cancel();
    m_text = ::tr("Wird abgebrochen, es wird nichts gespeichert...");
    if (auto *button = findChild<QPushButton *>())
        button->setEnabled(false);
    // Shows the new text at once instead of at the next tick.
    refresh();
}

QString ProgressBox::rows_text(qint64 done, qint64 total)
{
    const QLocale locale;
    if (done <= 0)
        return QString();
    if (total <= 0)
        return ::tr("Zeile %1").arg(locale.toString(done));
    return ::tr("Zeile %1 von %2").arg(locale.toString(done), locale.toString(total));
}

QString ProgressBox::pages_text(qint64 done, qint64 total)
{
    if (done <= 0 || total <= 0)
        return QString();
    // Plain digits without group separators, unlike the rows.
    return ::tr("Seite %1 von %2").arg(done).arg(total);
}

void ProgressBox::refresh()
{
    const qint64 done = m_progress->done();
    const qint64 total = m_progress->total();
    const QString rows = m_progress->cancelled()        ? QString()
                         : m_count == Count::Pages ? pages_text(done, total)
                                                   : rows_text(done, total);
    const QString text = rows.isEmpty() ? m_text : m_text + u'\n' + rows;
    // Setting the label lays the dialog out again, so an unchanged text is left alone.
    if (labelText() != text)
        setLabelText(text);
}
