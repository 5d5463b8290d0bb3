#pragma once
// A push button painted into every cell of a table column, with a fixed text in the theme's red:
// a table whose rows come and go every few seconds keeps no widget per row. A left click on the
// button of a cell (pressed and released on it) is reported with the cell.

#include <QModelIndex>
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

    QString m_text;
    // The cell whose button is held down.
    QPersistentModelIndex m_pressed;
};
