#pragma once
// The program's table of user commands: every menu action, button, shortcut, context menu,
// activation, line edit, link, combo box, tab bar and radio button of the form is connected here
// to its controller, one function per group, each row in the table order of its group.
// A missing widget throws KovraLogicException; the main window shows it and goes on.

class MainWindow;

class UiActions
{
public:
    static void assign_actions(MainWindow &main_window);

    static void assign_menu_actions(MainWindow &main_window);
    static void assign_pushbutton_actions(MainWindow &main_window);
    static void assign_keyboard_shortcut_actions(MainWindow &main_window);
    static void assign_context_menu_actions(MainWindow &main_window);
    static void assign_doubleclick_actions(MainWindow &main_window);
    static void assign_line_edit_actions(MainWindow &main_window);
    static void assign_link_actions(MainWindow &main_window);
    static void assign_combo_box_actions(MainWindow &main_window);
    static void assign_tab_actions(MainWindow &main_window);
    static void assign_radio_actions(MainWindow &main_window);
};
