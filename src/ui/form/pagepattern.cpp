/*
 * Assembles a new QFont per call, so callers can alter theirs freely.
 */
#include "ui/form/pagepattern.h"

#include <QStringList>

QFont form_font(int point_size, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans")});
    font.setPointSize(point_size);
    font.setBold(bold);
    return font;
}
