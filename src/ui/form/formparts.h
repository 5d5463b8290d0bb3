#pragma once
// Small building blocks the results, certificates and administration pages share.

#include <QFont>
#include <QFrame>
#include <QSizePolicy>

// The form's font family in the given size; the window's own font is DejaVu Sans 11 pt.
inline QFont formFont(int pointSize, bool bold = false)
{
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans")});
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}

// Turns a plain frame into the sunken horizontal line between groups of options.
inline void makeSunkenLine(QFrame *line)
{
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
}

// A size policy whose share of the free width is `stretch`.
inline QSizePolicy stretchedPolicy(QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical, int stretch)
{
    QSizePolicy policy(horizontal, vertical);
    policy.setHorizontalStretch(stretch);
    return policy;
}
