// The program's start-up in a child process of tst_startup, with scripted answers: every argument
// answers one box ("yes", "no", "cancel", "ok", "extra" for its additional button); each shown box is printed as one line
// "BOX<tab>title<tab>text" with line breaks written as "\n". A window that opens prints the
// families the certificate fonts resolve to ("FONT<tab>name<tab>family") and its title
// ("TITLE<tab>title"), and closes itself, unless an argument is "hold": then it stays open until
// the process is ended. Its timers never start, so it calls no server.

#include "mainwindow/mainwindow.h"
#include "mainwindow/startup_options.h"
#include "support/testseams.h"

#include <QFontInfo>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    auto prompts = std::make_shared<ScriptedPrompts>();
    const QHash<QString, QMessageBox::StandardButton> buttons{
        {QStringLiteral("yes"), QMessageBox::Yes}, {QStringLiteral("no"), QMessageBox::No},
        {QStringLiteral("cancel"), QMessageBox::Cancel}, {QStringLiteral("ok"), QMessageBox::Ok}};
    bool hold = false;
    for (int i = 1; i < argc; ++i) {
        const QString answer = QString::fromLocal8Bit(argv[i]);
        if (answer == QLatin1String("hold"))
            hold = true;
        else if (answer == QLatin1String("extra"))
            prompts->answer_extra();
        else
            prompts->answer(buttons.value(answer, QMessageBox::NoButton));
    }
    prompts->on_box = [](const ShownBox &box) {
        const QString line = QStringLiteral("BOX\t") + box.title + QLatin1Char('\t')
                             + QString(box.text).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        std::printf("%s\n", line.toUtf8().constData());
        std::fflush(stdout);
    };
    int child_argc = 1;
    StartupOptions options;
    options.make_seams = [prompts] { return test_seams(prompts); };
    options.on_window_shown = [hold](MainWindow &window) {
        for (const char *family : {"English Towne", "Playball"})
            std::printf("FONT\t%s\t%s\n", family,
                        QFontInfo(QFont(QString::fromLatin1(family))).family().toUtf8().constData());
        std::printf("TITLE\t%s\n", window.windowTitle().toUtf8().constData());
        std::fflush(stdout);
        if (!hold)
            QTimer::singleShot(0, &window, &QWidget::close);
    };
    run_program(child_argc, argv, options);
}
