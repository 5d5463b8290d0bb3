#pragma once
// Small building blocks the results and certificates pages share.

#include <QFrame>
#include <QSizePolicy>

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
