#pragma once
// Small custom widgets of the form.

#include <QTabWidget>

// A tab widget that turns the F5 key (with or without modifiers) into `refresh_requested`.
class RefreshingTabWidget : public QTabWidget
{
    Q_OBJECT

public:
    explicit RefreshingTabWidget(QWidget *parent = nullptr);

Q_SIGNALS:
    void refresh_requested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
