// The rows of the preparation group: events and races, participants, age groups and templates,
// the start lists, the points lists and the imports.

#include "mainwindow/wkv/wkv_controller.h"
#include "ui/ui_actions.h"

void assign_wkv_actions(ActionTable &, WkvController &) {}
