#pragma once
// A push button painted into every cell of a table column, with a fixed text in the theme's red:
// a table whose rows come and go every few seconds keeps no widget per row. A left click on the
// button of a cell (pressed and released on it) is reported with the cell.

#include <QColor>
#include <QModelIndex>
#include <QPalette>
#include <QPersistentModelIndex>
#include <QString>
#include <QStyledItemDelegate>

class QStyleOptionButton;

class ButtonDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    ButtonDelegate(QString text, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

signals:
    void clicked(const QModelIndex &index);

private:
    QStyleOptionButton button_option(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // The view's palette with the button's colours, made once per view palette and theme colour.
    const QPalette &button_palette(const QPalette &base) const;

    QString m_text;
    // The cell whose button is held down.
    QPersistentModelIndex m_pressed;
    mutable QPalette m_palette;
    mutable qint64 m_base_key = 0;
    mutable QColor m_red;
};
