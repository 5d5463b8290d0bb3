#pragma once
// The outputs of the certificates page: print, print preview, the HTML file and the mail-merge
// CSV. Each takes what the page shows: the preview document, or the page's race, texts and
// association mode.

#include "mainwindow/window_services.h"
#include "ui/print_job.h"

#include <QObject>
#include <QString>

#include <functional>

class QPrinter;
class QThreadPool;
class UrkundenHandler;

class CertificateOutputs : public QObject
{
    Q_OBJECT

public:
    // `printer` is the window's printer, made after the groups; PDFs are written on `threadpool`.
    CertificateOutputs(QObject *parent, const WindowServices &services, const UrkundenHandler &handler,
                       std::function<QPrinter &()> printer, QThreadPool &threadpool);

    // The certificates of the preview on A4 without footer.
    void urkunden_drucken();
    void urkunden_druckvorschau();
    // The preview as one HTML file storing the image once.
    void urkunden_html_speichern();
    // Every ranked runner of the race, for a word processor's mail merge.
    void urkunden_export_serienbrief_csv();

private:
    // "urkunden_{event}_{race}{suffix}" with event and race chosen, else "urkunden{suffix}".
    QString dateiname(const QString &suffix) const;
    // The save dialog in the documents folder with that default name; "" when cancelled.
    QString speicherort(const QString &titel, const QString &suffix, const QString &filter) const;

    WindowServices m_services;
    const UrkundenHandler &m_handler;
    std::function<QPrinter &()> m_printer;
    PrintJob::Environment m_druck;
};
