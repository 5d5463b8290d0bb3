#pragma once
// Small helpers the window's feature groups share: default names of saved files, the label of a
// selection box, and the developer key's deliberate error.

#include <QString>

class MessageBoxes;
class QComboBox;

namespace WindowHelpers {

// Removes quotes and turns "/" into "_", for default names of saved files.
QString sanitize_filename(const QString &filename);
// Colours the label of a selection box (its name with "comboBox" replaced by "label") red
// while nothing is chosen in the box.
void combobox_adjust_label_styling(QComboBox *combo_box);
// Developer key F9: shows a notice, then raises an error that nothing catches.
void trigger_error(const MessageBoxes &boxes);

} // namespace WindowHelpers
