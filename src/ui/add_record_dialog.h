#pragma once
// The dialog that asks for the values of one new row of a catalogue table.

#include "database/table_definitions.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QPair>
#include <QStringList>

class QMainWindow;

class AddRecordDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int INFO_LABEL_MIN_WIDTH = 350;

    // The fields are the editors of the columns' delegates. `today` is the day a date field
    // without a default of its own starts on (none given: the day the program started).
    AddRecordDialog(const AbstractTableInfo &table_info, QWidget *parent = nullptr,
                    const QStringList &extra_hidden_fields = {}, const QString &label_mode = QStringLiteral("db"),
                    const QString &title = QString(), const QString &info_text = QString(),
                    const QDate &today = QDate());

    // Column name and the entered text, in editor order (dates as "yyyy-MM-dd", times as "hh:mm:ss").
    QList<QPair<QString, QString>> get_inputs() const;

    // Column name -> its editor, in catalogue column order.
    QList<QPair<QString, QWidget *>> inputs;

signals:
    // A link of the info text was chosen; the dialog has closed as cancelled.
    void internal_link_requested(const QString &link);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void info_link_activated(const QString &link);
    QMainWindow *main_window() const;
};
