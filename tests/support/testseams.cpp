#include "support/testseams.h"

#include <QTimer>

WindowSeams test_seams(std::shared_ptr<ScriptedPrompts> prompts)
{
    WindowSeams seams;
    seams.prompts = std::move(prompts);
    seams.sound = std::make_shared<SilentSound>();
    seams.screen_width = [](const QWidget *) { return 1920; };
    seams.start_timer = [](QTimer &, int) {};
    seams.clock = [] { return QDateTime(QDate(2026, 2, 3), QTime(14, 5, 6)); };
    seams.open_url = [](const QUrl &) { return true; };
    return seams;
}
