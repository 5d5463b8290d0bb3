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
    button.rect = option.rect.adjusted(1, 1, -1, -1);
    button.text = m_text;
    button.fontMetrics = option.fontMetrics;
    button.state = QStyle::State_Enabled
                   | (m_pressed.isValid() && m_pressed == index ? QStyle::State_Sunken : QStyle::State_Raised);
    button.palette = option.palette;
    button.palette.setColor(QPalette::Button, CurrentTheme::theme().RED);
    button.palette.setColor(QPalette::ButtonText, Qt::white);
    return button;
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
    const bool on_button = option.rect.contains(mouse->position().toPoint());
    if (event->type() == QEvent::MouseButtonRelease) {
        const bool click = on_button && m_pressed.isValid() && m_pressed == index;
        m_pressed = QPersistentModelIndex();
        if (click)
            emit clicked(index);
    } else if (on_button) {
        m_pressed = index;
    }
    return on_button;
}
