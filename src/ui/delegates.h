#pragma once
// Item delegates: the cell editors the table catalogue names, and the delegate that recolours
// the text of selected rows by runner state on the timing page. Every editor works without a
// view (no option, no index), because the add-record dialog builds its fields with them.

#include "database/table_definitions.h"
#include "ui/cached_text_delegate.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QSqlRelationalDelegate>
#include <QStyledItemDelegate>

class QComboBox;

// A new delegate for a catalogue column's editor, owned by `parent` (the view it is installed
// on); nullptr for a column without an editor.
QStyledItemDelegate *create_delegate(const DelegateInfo &info, QObject *parent);

class DateInputDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit DateInputDelegate(const QDate &default_date = QDate(), const QString &display_format = QString(),
                               QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option = {},
                          const QModelIndex &index = {}) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    QString displayText(const QVariant &value, const QLocale &locale) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    // The date an empty cell opens on.
    const QDate default_date;
    // The range the editor offers; the program's start date -/+ 20 years unless set.
    QDate min_date;
    QDate max_date;
    // Display format the table models apply to the column and the editor shows; empty for none.
    const QString custom_display_format;
};

class DateTimeInputDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option = {},
                          const QModelIndex &index = {}) const override;
};

class TimeInputDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option = {},
                          const QModelIndex &index = {}) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    QString displayText(const QVariant &value, const QLocale &locale) const override;
};

// Line-edit editors; an input their rule does not accept is never written to the cell.
class LineEditDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};

class StringInputDelegate : public LineEditDelegate
{
    Q_OBJECT
public:
    explicit StringInputDelegate(int maximum_length = 64, QObject *parent = nullptr);
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option = {},
                          const QModelIndex &index = {}) const override;

    const int maximum_length;
};

class ShortNameInputDelegate : public LineEditDelegate
{
    Q_OBJECT
public:
    using LineEditDelegate::LineEditDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option = {},
                          const QModelIndex &index = {}) const override;
};

class GenderInputDelegate : public LineEditDelegate
{
    Q_OBJECT
public:
    using LineEditDelegate::LineEditDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option = {},
                          const QModelIndex &index = {}) const override;
};

class YearInputDelegate : public LineEditDelegate
{
    Q_OBJECT
public:
    using LineEditDelegate::LineEditDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option = {},
                          const QModelIndex &index = {}) const override;
};

class LaeufeInputDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option = {},
                          const QModelIndex &index = {}) const override;
};

class PunkteInputDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option = {},
                          const QModelIndex &index = {}) const override;
};

// Drop-down editors that write as soon as a choice is made. Items carry the stored value as
// their data.
class ChoiceInputDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

protected:
    // A combo box of (shown text, stored value) items that commits and closes on a choice.
    QWidget *create_choice_editor(QWidget *parent, const QList<QPair<QString, QString>> &items) const;
    // Called when the cell holds a value no item stores; the default keeps the empty item.
    virtual void add_unknown_value(QComboBox *combobox, const QString &value) const;

private:
    void commit_and_close_editor(QWidget *editor);
};

class DisziplinInputDelegate : public ChoiceInputDelegate
{
    Q_OBJECT
public:
    using ChoiceInputDelegate::ChoiceInputDelegate;
    // Shown text -> stored code, in the order of the list.
    static QList<QPair<QString, QString>> disziplinen();
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option = {},
                          const QModelIndex &index = {}) const override;

protected:
    // A stored code the list does not know stays selectable, so leaving the editor keeps it.
    void add_unknown_value(QComboBox *combobox, const QString &value) const override;
};

// The empty entry means "no change": choosing it writes nothing.
class RunStatusInputDelegate : public ChoiceInputDelegate
{
    Q_OBJECT
public:
    using ChoiceInputDelegate::ChoiceInputDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option = {},
                          const QModelIndex &index = {}) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};

// For the starter column of `zeiten` (relation to `v_starter_for_zeiten`): a list of every
// starter, preselected by the start number the cell shows, writing the chosen starter's id.
// Any other relation column gets Qt's relational editor.
class ZeitenStartnummerRelationalDelegate : public QSqlRelationalDelegate
{
    Q_OBJECT
public:
    using QSqlRelationalDelegate::QSqlRelationalDelegate;
    static constexpr int StarterIdRole = Qt::UserRole;
    static constexpr int StartnummerRole = Qt::UserRole + 1;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};

// Recolours the text of selected rows with the highlight pair of the row's runner state. A model
// with state lists answers `RunnerStatesRole` with the states whose lists hold the cell's row (a
// QStringList); otherwise the state is the text of the status column.
class RunnerStateHighlightedRowDelegate : public CachedTextDelegate
{
    Q_OBJECT
public:
    using CachedTextDelegate::CachedTextDelegate;
    static constexpr int status_column = 6;
    static constexpr int RunnerStatesRole = Qt::UserRole + 2;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The runner state of the cell's row; empty when it has none.
    static QString row_state(const QModelIndex &index);
};
