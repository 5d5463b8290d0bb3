#pragma once
// The rows of the administration group: settings, about, release notes, backup, restore, rebuild,
// the SQL console and the context actions of the tables page.

class MainWindow;

void assign_admin_actions(MainWindow &main_window);
