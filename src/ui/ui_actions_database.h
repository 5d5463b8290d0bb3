#pragma once
// The rows of the administration group: settings, about, release notes, backup, SQL console.

class MainWindow;

void assign_admin_actions(MainWindow &main_window);
