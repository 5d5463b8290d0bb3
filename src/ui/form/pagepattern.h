#pragma once
// Building blocks that several pages of the form share.

#include <QFont>

// The form's base family, DejaVu Sans, in the given size; `bold` is always set explicitly so a
// font given to a widget never inherits the weight of its parent.
QFont form_font(int point_size, bool bold = false);
