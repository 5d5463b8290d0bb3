// The rows of the timing group: the device page, its tabs, the start queue and the keys of the
// Zeitnahme tab.

#include "mainwindow/quistor/quistor_controller.h"
#include "ui/ui_actions.h"

void assign_quistor_actions(ActionTable &, QuistorController &) {}
