#include "ui/widgets.h"

#include <QKeyEvent>

RefreshingTabWidget::RefreshingTabWidget(QWidget *parent) : QTabWidget(parent)
{
}

void RefreshingTabWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        Q_EMIT refresh_requested();
        event->accept();
        return;
    }
    QTabWidget::keyPressEvent(event);
}
