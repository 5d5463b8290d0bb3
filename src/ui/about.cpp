/*
 * Builds the about box's text from translated lines joined by HTML breaks, and shows the release
 * notes resource in a window that frees itself when closed.
 */
#include "ui/about.h"

#include "core/app_context.h"
#include "core/buildsettings.h"
#include "core/exceptions.h"
#include "core/helper.h"

#include <QDialog>
#include <QFile>
#include <QSizeGrip>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {
constexpr const char *download_page = "https://download.velmor-timing.de";
}

QString about_text()
{
    return tr("Velmor - Zeitnahmeprogramm für alpine Skirennen") + "<br>" + tr("mit der Quistor Zeitnahmeanlage") +
           "<br>" + tr("Version: %1").arg(QString::fromUtf8(BuildSettings::VERSION)) + "<br>" + tr("Updates: ") +
           QStringLiteral("<a href=\"%1\">%1</a>").arg(QString::fromLatin1(download_page)) + "<br>";
}

QDialog *show_release_notes(QWidget *owner)
{
    // Read completely before any widget is made, so a failed read throws without leaving a
    // half-built window behind.
    QFile file(VelmorAppContext::get_resource(QStringLiteral("release_notes.txt")));
    if (!file.open(QIODevice::ReadOnly))
        throw KovraRuntimeException(tr("Die Release Notes \"%1\" können nicht gelesen werden: %2")
                                        .arg(file.fileName(), file.errorString()));
    const QString text = QString::fromUtf8(file.readAll());

    auto *dialog = new QDialog(owner);
    // Closing the window deletes it, so the returned pointer must not be used after that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr("Release Notes"));
    dialog->resize(800, 700);
    dialog->setSizeGripEnabled(true);
    auto *layout = new QVBoxLayout(dialog);
    auto *browser = new QTextBrowser(dialog);
    browser->setObjectName(QStringLiteral("textBrowserReleaseNotes"));
    browser->setOpenExternalLinks(true);
    // The notes may be HTML or plain text; Qt judges by the content. Plain text set as HTML would
    // lose its line breaks.
    if (Qt::mightBeRichText(text))
        browser->setHtml(text);
    else
        browser->setPlainText(text);
    layout->addWidget(browser);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}
