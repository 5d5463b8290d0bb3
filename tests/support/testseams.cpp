#include "support/testseams.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>

CommandResult ScriptedCommands::run(const QString &program, const QStringList &, int, const std::function<bool()> &,
                                    qint64)
{
    programs << program;
    return result;
}

void ScriptedCommands::start(const QString &program, const QStringList &, int, QObject *context,
                             std::function<void(const CommandResult &)> done)
{
    programs << program;
    // The zero timer delivers the answer from the event loop, after `start` has returned. `result`
    // is copied now, so a later change does not alter this answer, and nothing is delivered if
    // `context` is destroyed first.
    QTimer::singleShot(0, context, [done = std::move(done), answer = result] { done(answer); });
}

WindowSeams test_seams(std::shared_ptr<ScriptedPrompts> prompts)
{
    WindowSeams seams;
    seams.prompts = std::move(prompts);
    seams.sound = std::make_shared<SilentSound>();
    seams.screen_width = [](const QWidget *) { return 1920; };
    seams.start_timer = [](QTimer &, int) {};
    seams.clock = [] { return QDateTime(QDate(2026, 2, 3), QTime(14, 5, 6)); };
    seams.open_url = [](const QUrl &) { return true; };
    seams.commands = std::make_shared<ScriptedCommands>();
    return seams;
}

std::function<int(QDialog &)> print_to_pdf(const QString &pdf, QString *proposed)
{
    return [pdf, proposed](QDialog &dialog) {
        auto *print = qobject_cast<QPrintDialog *>(&dialog);
        if (!print)
            return int(QDialog::Rejected);
        // Read before the output name is replaced below.
        if (proposed)
            *proposed = print->printer()->outputFileName();
        print->printer()->setOutputFormat(QPrinter::PdfFormat);
        print->printer()->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    };
}
