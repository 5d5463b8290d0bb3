/*
 * Draws a push button in each cell through the widget style and turns mouse events on the cell
 * into clicks. Painting and size hint share one button description, and the index stored on a
 * press decides both the sunken look and whether the release counts as a click.
 */
#include "ui/button_delegate.h"

#include "ui/palettes.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

ButtonDelegate::ButtonDelegate(QString text, QObject *parent) : QStyledItemDelegate(parent), m_text(std::move(text))
{
}

QStyleOptionButton ButtonDelegate::button_option(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionButton button;
    // Leaves one pixel free on each side: a cell of 80 by 24 gets a button of 78 by 22.
    button.rect = option.rect.adjusted(1, 1, -1, -1);
    button.text = m_text;
    button.fontMetrics = option.fontMetrics;
    button.state = QStyle::State_Enabled
                   | (m_pressed.isValid() && m_pressed == index ? QStyle::State_Sunken : QStyle::State_Raised);
    button.palette = button_palette(option.palette);
    return button;
}

const QPalette &ButtonDelegate::button_palette(const QPalette &base) const
{
    // The style keeps an image of a painted button per palette in Qt's pixmap cache, keyed by the
    // palette's cache key, which every change of a palette renews: a palette coloured afresh per
    // paint filled that cache with a new image at every repaint of the table.
    const QColor red = CurrentTheme::theme().RED;
    // The first call also lands here, because the stored colour is still invalid. The returned
    // reference is to the shared member, which a later call may change.
    if (base.cacheKey() != m_base_key || red != m_red) {
        m_palette = base;
        m_palette.setColor(QPalette::Button, red);
        m_palette.setColor(QPalette::ButtonText, Qt::white);
        m_base_key = base.cacheKey();
        m_red = red;
    }
    return m_palette;
}

void ButtonDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const QStyleOptionButton button = button_option(option, index);
    style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
}

QSize ButtonDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const QStyleOptionButton button = button_option(option, index);
    // Measured with mnemonics, so an ampersand marking a shortcut letter adds no width.
    const QSize text = option.fontMetrics.size(Qt::TextShowMnemonic, m_text);
    return style->sizeFromContents(QStyle::CT_PushButton, &button, text, widget);
}

bool ButtonDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                 const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease
        && event->type() != QEvent::MouseButtonDblClick)
        return false;
    const auto *mouse = static_cast<const QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    // The whole cell counts as the button, including the free pixel around it.
    const bool on_button = option.rect.contains(mouse->position().toPoint());
    if (event->type() == QEvent::MouseButtonRelease) {
        // Pressing on one cell and releasing on another is no click. The stored index is
        // persistent, so it follows its row when others come or go and turns invalid when the row
        // is removed.
        const bool click = on_button && m_pressed.isValid() && m_pressed == index;
        // Cleared before the signal, so a receiver that changes the table or repaints it finds no
        // button held down.
        m_pressed = QPersistentModelIndex();
        if (click)
            emit clicked(index);
    } else if (on_button) {
        // A double click arrives in place of the second press and is treated like one, so two
        // quick clicks are both reported.
        m_pressed = index;
    }
    return on_button;
}
