// The rows of the results group: the results page, its table, printing and the result files.

#include "mainwindow/ergebnisse/ergebnisse_controller.h"
#include "ui/ui_actions.h"

void assign_ergebnisse_actions(ActionTable &, ErgebnisseController &) {}
