#pragma once
// Small building blocks several pages of the form share.

#include <QFrame>
#include <QScrollArea>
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

// A frameless, vertically scrolling holder for a column of options that may not fit on a small
// screen; the column itself still decides its width.
inline void makeScrollingColumn(QScrollArea *scrollArea)
{
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setWidgetResizable(true);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}
