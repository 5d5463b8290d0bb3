#pragma once
// Small helpers the window's feature groups share: default names of saved files, the label of a
// selection box, the developer key's deliberate error and what a print needs of the window.

#include "mainwindow/window_services.h"
#include "ui/print_job.h"

#include <QString>

class MessageBoxes;
class QComboBox;
class QThreadPool;

namespace WindowHelpers {

// Removes quotes and turns "/" into "_", for default names of saved files.
QString sanitize_filename(const QString &filename);
// Colours the label of a selection box (its name with "comboBox" replaced by "label") red
// while nothing is chosen in the box.
void combobox_adjust_label_styling(QComboBox *combo_box);
// Developer key F9: shows a notice, then raises an error that nothing catches.
void trigger_error(const MessageBoxes &boxes);
// What the prints of a group need of the window; they run on `pool`.
PrintJob::Environment print_environment(const WindowServices &services, QThreadPool &pool);

} // namespace WindowHelpers
