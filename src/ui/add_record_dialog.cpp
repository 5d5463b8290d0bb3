#include "ui/add_record_dialog.h"

#include "core/constants.h"
#include "core/helper.h"
#include "ui/widgets.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimeEdit>
#include <QtDebug>

namespace {

QWidget *make_editor(EditorKind kind, QWidget *parent)
{
    switch (kind) {
    case EditorKind::GenderInputDelegate: {
        auto *edit = new QLineEdit(parent);
        edit->setMaxLength(2);
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[mw]")), edit));
        return edit;
    }
    case EditorKind::YearInputDelegate: {
        auto *edit = new QLineEdit(parent);
        edit->setMaxLength(5);
        edit->setValidator(new QIntValidator(1920, 29999, edit));
        return edit;
    }
    case EditorKind::ShortNameInputDelegate: {
        auto *edit = new QLineEdit(parent);
        edit->setMaxLength(5);
        return edit;
    }
    case EditorKind::LaeufeInputDelegate: {
        auto *spin = new QSpinBox(parent);
        spin->setRange(1, Kovra::MAX_LAEUFE);
        return spin;
    }
    case EditorKind::DateInputDelegate: {
        auto *date = new QDateEdit(QDate::currentDate(), parent);
        date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        date->setCalendarPopup(true);
        return date;
    }
    case EditorKind::TimeInputDelegate: {
        auto *time = new QTimeEdit(parent);
        time->setDisplayFormat(QStringLiteral("hh:mm"));
        select_first_section_on_focus(time);
        return time;
    }
    default:
        return new QLineEdit(parent);
    }
}

} // namespace

AddRecordDialog::AddRecordDialog(const AbstractTableInfo &table_info, QWidget *parent,
                                 const QStringList &extra_hidden_fields, const QString &label_mode,
                                 const QString &title, const QString &info_text)
    : QDialog(parent)
{
    if (parent)
        setFont(parent->font());
    setWindowTitle(title.isEmpty() ? ::tr("Neue Zeile in ") + table_info.table_name : title);
    auto *layout = new QFormLayout(this);
    if (!info_text.isEmpty()) {
        auto *info = new QLabel(info_text, this);
        info->setWordWrap(true);
        info->setTextFormat(Qt::AutoText);
        info->setMinimumWidth(INFO_LABEL_MIN_WIDTH);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
        policy.setHeightForWidth(true);
        info->setSizePolicy(policy);
        info->setOpenExternalLinks(false);
        connect(info, &QLabel::linkActivated, this, &AddRecordDialog::info_link_activated);
        layout->addRow(info);
    }
    for (const QString &name : table_info.column_positions) {
        const ColumnInfo &column = table_info.columns.value(name);
        if (column.generated || column.is_virtual || column.hidden || extra_hidden_fields.contains(name))
            continue;
        QWidget *editor = make_editor(column.delegate.kind, this);
        if (auto *edit = qobject_cast<QLineEdit *>(editor); edit && !column.nullable && !column.has_default)
            edit->setPlaceholderText(::tr("[Pflichtfeld]"));
        auto *label = new QLabel(label_mode == QLatin1String("db") ? name : column.display_name, this);
        if (!column.tooltip.isEmpty()) {
            for (QWidget *widget : {editor, static_cast<QWidget *>(label)}) {
                widget->setToolTip(column.tooltip);
                widget->setStatusTip(column.tooltip);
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
    reject();
    emit internal_link_requested(link);
}
