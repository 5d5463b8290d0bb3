#pragma once
// The busy box of a long worker that can be stopped: its text, the rows or pages done as the
// worker reports them ("Zeile 12.000 von 50.000", "Seite 3 von 40"), and Abbrechen, which asks
// the worker to stop. Like the other busy boxes it is application-modal and leaves the event loop
// running. After Abbrechen it says so and stays until its owner closes it once the worker has
// ended, so when it goes the worker's work has been undone.

#include <QProgressDialog>
#include <QString>
#include <QTimer>

#include <memory>

class WorkerProgress;

class ProgressBox : public QProgressDialog
{
    Q_OBJECT

public:
    // What the worker counts.
    enum class Count { Rows, Pages };

    // Shown at once; deletes itself when closed.
    ProgressBox(QWidget *parent, const QString &title, const QString &text, std::shared_ptr<WorkerProgress> progress,
                Count count = Count::Rows);

    // Closes a busy box once its work has ended: a ProgressBox without counting as Abbrechen.
    static void close_box(QProgressDialog *box);

    // "Zeile 12.000 von 50.000", "Zeile 12.000" while the total is not known, "" before the first report.
    static QString rows_text(qint64 done, qint64 total);
    // "Seite 3 von 40", "" before the first report.
    static QString pages_text(qint64 done, qint64 total);

protected:
    // Closing the box (or Esc) while the work runs counts as Abbrechen; the box stays.
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void refresh();
    void ask_to_stop();

    bool m_ended = false;
    QString m_text;
    Count m_count;
    std::shared_ptr<WorkerProgress> m_progress;
    QTimer m_refresh;
};
