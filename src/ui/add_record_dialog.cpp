/*
 * Builds a form from a table's column definitions and returns what was entered as text. The
 * constructor walks the columns in catalogue order, makes one editor for each column the user may
 * fill, and records it in `inputs`, which get_inputs() later reads back by widget class. Status
 * tips and link clicks are passed on towards the main window, which is found through the parent.
 */
#include "ui/add_record_dialog.h"

#include "core/helper.h"
#include "ui/delegates.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QSpinBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimeEdit>
#include <QtDebug>

namespace {

// The kinds whose own editor the dialog takes; every other column gets a plain line edit.
bool takes_own_editor(EditorKind kind)
{
    // get_inputs() reads only date, time and spin boxes and line edits. A kind added here whose
    // editor is some other widget would come back as an empty text.
    switch (kind) {
    case EditorKind::GenderInputDelegate:
    case EditorKind::YearInputDelegate:
    case EditorKind::ShortNameInputDelegate:
    case EditorKind::LaeufeInputDelegate:
    case EditorKind::DateInputDelegate:
    case EditorKind::TimeInputDelegate:
        return true;
    default:
        return false;
    }
}

// The column's editor as its delegate makes it: default date and display format included. A
// date column without a default date of its own starts on `today` when one is given.
QWidget *make_editor(DelegateInfo info, const QDate &today, QDialog *dialog)
{
    if (!takes_own_editor(info.kind))
        return new QLineEdit(dialog);
    // `info` is a copy, so filling in the date leaves the table's definition unchanged. The
    // column's own default wins over `today`.
    if (info.kind == EditorKind::DateInputDelegate && !info.default_date.isValid())
        info.default_date = today;
    QStyledItemDelegate *delegate = create_delegate(info, dialog);
    return delegate->createEditor(dialog, {}, {});
}

} // namespace

AddRecordDialog::AddRecordDialog(const AbstractTableInfo &table_info, QWidget *parent,
                                 const QStringList &extra_hidden_fields, const QString &label_mode,
                                 const QString &title, const QString &info_text, const QDate &today)
    : QDialog(parent)
{
    // A dialog is a window, and Qt doesn't pass a parent's font on to child windows by itself.
    if (parent)
        setFont(parent->font());
    setWindowTitle(title.isEmpty() ? ::tr("Neue Zeile in ") + table_info.table_name : title);
    auto *layout = new QFormLayout(this);
    if (!info_text.isEmpty()) {
        auto *info = new QLabel(info_text, this);
        info->setWordWrap(true);
        info->setTextFormat(Qt::AutoText);
        info->setMinimumWidth(INFO_LABEL_MIN_WIDTH);
        // The wrapped text needs more height the narrower the dialog gets; the policy tells the
        // layout to ask for the height that fits the width.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
        policy.setHeightForWidth(true);
        info->setSizePolicy(policy);
        // With external opening off, a click arrives as linkActivated and can be handled inside
        // the program.
        info->setOpenExternalLinks(false);
        connect(info, &QLabel::linkActivated, this, &AddRecordDialog::info_link_activated);
        layout->addRow(info);
    }
    for (const QString &name : table_info.column_positions) {
        const ColumnInfo &column = table_info.columns.value(name);
        // Columns skipped here have no entry in `inputs` either, so get_inputs() doesn't report
        // them.
        if (column.generated || column.is_virtual || column.hidden || extra_hidden_fields.contains(name))
            continue;
        QWidget *editor = make_editor(column.delegate, today, this);
        // Marks a column that takes no null and has no default to fall back on. Only a line edit
        // gets the mark; the other editors have no placeholder.
        if (auto *edit = qobject_cast<QLineEdit *>(editor); edit && !column.nullable && !column.has_default)
            edit->setPlaceholderText(::tr("[Pflichtfeld]"));
        auto *label = new QLabel(label_mode == QLatin1String("db") ? name : column.display_name, this);
        if (!column.tooltip.isEmpty()) {
            for (QWidget *widget : {editor, static_cast<QWidget *>(label)}) {
                widget->setToolTip(column.tooltip);
                widget->setStatusTip(column.tooltip);
                // Status tips go to the widget under the mouse, so both the label and the editor
                // need the filter for the tip to reach the main window.
                widget->installEventFilter(this);
            }
        }
        layout->addRow(label, editor);
        inputs.append({name, editor});
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);
    if (!inputs.isEmpty())
        inputs.first().second->setFocus();
}

QList<QPair<QString, QString>> AddRecordDialog::get_inputs() const
{
    QList<QPair<QString, QString>> values;
    for (const auto &[name, editor] : inputs) {
        QString text;
        // Dates and times are written in a fixed format, whatever the editor displays: a date
        // shown as 05.02.2024 is returned as 2024-02-05. A spin box gives its displayed text,
        // prefix and suffix included.
        if (auto *date = qobject_cast<QDateEdit *>(editor))
            text = date->date().toString(QStringLiteral("yyyy-MM-dd"));
        else if (auto *time = qobject_cast<QTimeEdit *>(editor))
            text = time->time().toString(QStringLiteral("hh:mm:ss"));
        else if (auto *spin = qobject_cast<QSpinBox *>(editor))
            text = spin->text();
        else if (auto *edit = qobject_cast<QLineEdit *>(editor))
            text = edit->text();
        values.append({name, text});
    }
    return values;
}

QMainWindow *AddRecordDialog::main_window() const
{
    // Null when the dialog has no parent or the parent is another kind of widget; both callers
    // handle that.
    return qobject_cast<QMainWindow *>(parentWidget());
}

bool AddRecordDialog::eventFilter(QObject *watched, QEvent *event)
{
    QMainWindow *window = main_window();
    // A dialog is a window of its own, so the tips of its fields would stop here; the main window
    // shows them. Leaving a field sends an empty tip, which clears the message.
    if (window && event->type() == QEvent::StatusTip) {
        window->statusBar()->showMessage(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void AddRecordDialog::info_link_activated(const QString &link)
{
    QMainWindow *window = main_window();
    if (!window) {
        qCritical() << "AddRecordDialog hat kein QMainWindow als parent, der Link kann nicht verarbeitet werden";
        return;
    }
    // Closed first, so receivers of the link run with the dialog already hidden. Under exec() they
    // still run before its caller gets control back. Without a main window the dialog stays open
    // and the link is only logged.
    reject();
    emit internal_link_requested(link);
}
