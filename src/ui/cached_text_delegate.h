#pragma once
// Paints a cell's single line of text from a layout kept for that text, font and width. The
// timing tables repaint whole while times arrive (a new finish on top moves every row), and
// laying out each cell's text anew, twice per cell in the style, took most of the window's time
// per finish. Cells with an icon, a check box, the focus frame or text wrapped onto more lines are
// painted as the style paints them.

#include <QCache>
#include <QStaticText>
#include <QStyledItemDelegate>

class CachedTextDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    struct Text
    {
        QStaticText line;
        // Whether the whole text fits the cell, or `line` is shortened.
        bool fits;
    };
    // The texts of the cells in sight and of the last few repaints, a few hundred at most.
    static constexpr int kept_texts = 800;
    mutable QCache<QString, Text> m_texts{kept_texts};
};
