#pragma once
// Paints a cell's single line of text from a layout kept for that text, font and width. The
// timing tables repaint whole while times arrive (a new finish on top moves every row), and
// laying out each cell's text anew, twice per cell in the style, took most of the window's time
// per finish. Cells with an icon, a check box, the focus frame or text wrapped onto more lines are
// painted as the style paints them.

#include <QCache>
#include <QFont>
#include <QList>
#include <QStaticText>
#include <QStyledItemDelegate>

#include <utility>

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
    // The key of `font`. Making one takes longer than the rest of a cell's key, and a table's
    // cells share a few fonts (plain and bold): their keys are kept.
    const QString &font_key(const QFont &font) const;
    // About twice the cells a table shows: what scrolls out of sight goes first.
    static constexpr int kept_texts = 300;
    mutable QCache<QString, Text> m_texts{kept_texts};
    mutable QList<std::pair<QFont, QString>> m_font_keys;
};
