#pragma once
// Window tests that print: a runner for the window's dialog seam that accepts the print dialog.

#include <QDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QString>

#include <functional>

// Accepts a print dialog printing into the PDF file `path`; every other dialog is cancelled.
inline std::function<int(QDialog &)> print_to_pdf(const QString &path)
{
    return [path](QDialog &dialog) {
        auto *print = qobject_cast<QPrintDialog *>(&dialog);
        if (!print)
            return int(QDialog::Rejected);
        print->printer()->setOutputFormat(QPrinter::PdfFormat);
        print->printer()->setOutputFileName(path);
        return int(QDialog::Accepted);
    };
}
