#pragma once
// The program's start-up sequence and teardown. `main` runs it with the real prompts; tests run
// it in a child process with scripted ones.

#include "ui/shell/windowseams.h"

#include <QString>

#include <functional>

class KovraConfig;
class MainWindow;

// The race database: the setting `db_name` of `Kovra` in the data folder.
QString database_file(const KovraConfig &config, const QString &data_path);

struct StartupOptions
{
    // The seams of start-up's own boxes and of the main window; made once the application exists.
    std::function<WindowSeams()> make_seams = &WindowSeams::production;
    // Called once the main window is shown, before the event loop runs.
    std::function<void(MainWindow &)> on_window_shown;
};

// Runs start-up, the event loop and the teardown, and ends the process with its exit status:
// 0 after a normal run or when the user declines to create the database, 1 when start-up fails.
[[noreturn]] void run_program(int &argc, char **argv, const StartupOptions &options = {});
