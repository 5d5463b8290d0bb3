/*
 * Supplies the editors of table cells and the highlighting of selected runner rows.
 * create_delegate picks the delegate for a column; the view then has it create an editor, fill it
 * from the model and write the result back, while displayText formats cells that are not being
 * edited. Dates and times are stored as ISO text, so their delegates convert in both directions.
 * Line editors share one check that refuses unacceptable input, and choice editors share one base
 * that stores an item's data instead of its shown text. The start number delegate writes starter
 * ids through a relational model, with a direct UPDATE for one special case.
 */
#include "ui/delegates.h"

#include "core/constants.h"
#include "core/helper.h"
#include "database/table_definitions_base.h"
#include "ui/palettes.h"
#include "ui/widgets.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlRelationalTableModel>
#include <QTableView>
#include <QTimeEdit>

namespace {

// The stored forms, shared by reading and writing. Half past nine is 09:30:00, with leading zeros,
// so the stored texts also sort in order of time.
const QString iso_date = QStringLiteral("yyyy-MM-dd");
const QString iso_time = QStringLiteral("hh:mm:ss");

// The day the program started: the default date of an empty date cell and the centre of the
// date editors' range.
QDate program_start_date()
{
    // The date is taken at the first call and then kept, so editors opened after midnight still
    // get the same default and range.
    static const QDate today = QDate::currentDate();
    return today;
}

QLineEdit *line_edit(QWidget *parent, int max_length, const QString &tooltip)
{
    auto *editor = new QLineEdit(parent);
    editor->setMaxLength(max_length);
    editor->setToolTip(tooltip);
    return editor;
}

} // namespace

// The new delegate is a child of `parent`, which deletes it. The result is null for a column
// without a delegate of its own, so the caller has to check it.
QStyledItemDelegate *create_delegate(const DelegateInfo &info, QObject *parent)
{
    // There is no default case, so a compiler can warn when a new kind is missing here; the return
    // at the end covers a value outside the enum.
    switch (info.kind) {
    case EditorKind::None:
        return nullptr;
    case EditorKind::QSqlRelationalDelegate:
        return new QSqlRelationalDelegate(parent);
    case EditorKind::DateInputDelegate:
        return new DateInputDelegate(info.default_date, info.custom_display_format, parent);
    case EditorKind::DateTimeInputDelegate:
        return new DateTimeInputDelegate(parent);
    case EditorKind::TimeInputDelegate:
        return new TimeInputDelegate(parent);
    case EditorKind::YearInputDelegate:
        return new YearInputDelegate(parent);
    case EditorKind::GenderInputDelegate:
        return new GenderInputDelegate(parent);
    case EditorKind::ShortNameInputDelegate:
        return new ShortNameInputDelegate(parent);
    case EditorKind::StringInputDelegate:
        return new StringInputDelegate(64, parent);
    case EditorKind::LaeufeInputDelegate:
        return new LaeufeInputDelegate(parent);
    case EditorKind::PunkteInputDelegate:
        return new PunkteInputDelegate(parent);
    case EditorKind::DisziplinInputDelegate:
        return new DisziplinInputDelegate(parent);
    case EditorKind::RunStatusInputDelegate:
        return new RunStatusInputDelegate(parent);
    case EditorKind::ZeitenStartnummerRelationalDelegate:
        return new ZeitenStartnummerRelationalDelegate(parent);
    }
    return nullptr;
}

// An invalid default date is replaced here, so the other methods can use default_date without
// checking it.
DateInputDelegate::DateInputDelegate(const QDate &default_date, const QString &display_format, QObject *parent)
    : QStyledItemDelegate(parent),
      default_date(default_date.isValid() ? default_date : program_start_date()),
      custom_display_format(display_format)
{
}

QWidget *DateInputDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *editor = new QDateEdit(parent);
    // A column shown in a format of its own ("1. Juli" of the season start) is edited in it too.
    editor->setDisplayFormat(custom_display_format.isEmpty() ? QStringLiteral("dd.MM.yyyy") : custom_display_format);
    editor->setCalendarPopup(true);
    // Without bounds of its own the editor offers 20 years before and after the program's date.
    // Each bound falls back separately, so a column may set only one of them.
    editor->setDateRange(min_date.isValid() ? min_date : program_start_date().addYears(-20),
                         max_date.isValid() ? max_date : program_start_date().addYears(20));
    editor->setDate(default_date);
    editor->setToolTip(::tr("Datum (TT.MM.JJJJ)"));
    return editor;
}

void DateInputDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *date_edit = qobject_cast<QDateEdit *>(editor);
    if (!date_edit)
        return QStyledItemDelegate::setEditorData(editor, index);
    // The first 10 characters are the date part, so a stored value with a time after the date can
    // be edited too. An empty, NULL or unreadable value opens the editor on default_date.
    const QDate stored = QDate::fromString(index.data(Qt::EditRole).toString().left(10), iso_date);
    date_edit->setDate(stored.isValid() ? stored : default_date);
}

void DateInputDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *date_edit = qobject_cast<QDateEdit *>(editor);
    if (!date_edit)
        return QStyledItemDelegate::setModelData(editor, model, index);
    // The text written here is the form that setEditorData and displayText read back, so the three
    // must change together.
    if (date_edit->date().isValid())
        model->setData(index, date_edit->date().toString(iso_date), Qt::EditRole);
}

QString DateInputDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    // The whole value must be an ISO date. Anything else, also a date with a time behind it, is
    // shown the way the base class shows it.
    const QDate date = QDate::fromString(value.toString(), iso_date);
    if (date.isValid())
        return date.toString(QStringLiteral("dd.MM.yyyy"));
    return QStyledItemDelegate::displayText(value, locale);
}

void DateInputDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    // The date and its calendar button need more room than most date columns have.
    if (auto *view = qobject_cast<QTableView *>(editor->parentWidget() ? editor->parentWidget()->parentWidget()
                                                                       : nullptr)) {
        // Views create their editors inside the viewport, so the editor's grandparent is the
        // table. The column is only ever made wider here, not narrower.
        const int wanted = editor->sizeHint().width();
        if (view->columnWidth(index.column()) < wanted) {
            // A header section that stretches or follows its contents ignores a width set by code,
            // so the mode has to change first. Both the mode and the width stay after the edit.
            view->horizontalHeader()->setSectionResizeMode(index.column(), QHeaderView::Interactive);
            view->setColumnWidth(index.column(), wanted);
        }
    }
    // The cell's rectangle was measured before the column grew, so the editor's is widened
    // separately: with a hint of 110 pixels a cell of 80 gets 110, and one of 150 keeps 150.
    QStyleOptionViewItem widened = option;
    widened.rect.setWidth(qMax(option.rect.width(), editor->sizeHint().width()));
    QStyledItemDelegate::updateEditorGeometry(editor, widened, index);
}

QWidget *DateTimeInputDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *editor = new QDateTimeEdit(parent);
    editor->setDisplayFormat(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    editor->setCalendarPopup(true);
    editor->setDateTime(QDateTime(program_start_date(), QTime(0, 0)));
    return editor;
}

QWidget *TimeInputDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *editor = new QTimeEdit(parent);
    editor->setDisplayFormat(QStringLiteral("hh:mm"));
    editor->setToolTip(::tr("Uhrzeit"));
    select_first_section_on_focus(editor);
    return editor;
}

void TimeInputDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *time_edit = qobject_cast<QTimeEdit *>(editor);
    if (!time_edit)
        return QStyledItemDelegate::setEditorData(editor, index);
    const QString stored = index.data(Qt::EditRole).toString();
    // The first 8 characters leave out fractions of a second. A value such as 09:30 does not fit
    // the long form and is read by the second attempt; if both fail, the editor shows 00:00.
    QTime time = QTime::fromString(stored.left(8), iso_time);
    if (!time.isValid())
        time = QTime::fromString(stored.left(5), QStringLiteral("hh:mm"));
    time_edit->setTime(time.isValid() ? time : QTime(0, 0));
}

void TimeInputDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *time_edit = qobject_cast<QTimeEdit *>(editor);
    if (!time_edit)
        return QStyledItemDelegate::setModelData(editor, model, index);
    // Setting 09:30 from midnight stores 09:30:00. The seconds must be written, because
    // displayText recognises the long form only and shortens it again.
    if (time_edit->time().isValid())
        model->setData(index, time_edit->time().toString(iso_time), Qt::EditRole);
}

QString TimeInputDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    const QTime time = QTime::fromString(value.toString(), iso_time);
    if (time.isValid())
        return time.toString(QStringLiteral("hh:mm"));
    return QStyledItemDelegate::displayText(value, locale);
}

void LineEditDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // A validator lets unfinished text stand while typing, such as 19 for a year, and the editor
    // can be left in that state. The text is then dropped and the cell keeps its old value. An
    // editor without a validator passes this check.
    if (auto *edit = qobject_cast<QLineEdit *>(editor); edit && !edit->hasAcceptableInput())
        return;
    QStyledItemDelegate::setModelData(editor, model, index);
}

StringInputDelegate::StringInputDelegate(int maximum_length, QObject *parent)
    : LineEditDelegate(parent), maximum_length(maximum_length)
{
}

QWidget *StringInputDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    return line_edit(parent, maximum_length, QString());
}

QWidget *ShortNameInputDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    return line_edit(parent, 5, ::tr("Max. 5 Zeichen"));
}

QWidget *GenderInputDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *editor = line_edit(parent, 2, ::tr("Geschlecht (m/w)"));
    // The pattern has to match the whole text, so a single lower-case m or w is accepted. Empty
    // text counts as unfinished and is not stored, so a gender can be replaced but not removed
    // here. The validator belongs to the editor and goes with it.
    editor->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[mw]")), editor));
    return editor;
}

QWidget *YearInputDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *editor = line_edit(parent, 5, ::tr("4-stellige Zahl"));
    // Empty text is no number to this validator, so LineEditDelegate does not store it; 1919 is
    // refused and 1920 is taken.
    editor->setValidator(new QIntValidator(1920, 29999, editor));
    return editor;
}

QWidget *LaeufeInputDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *editor = new QSpinBox(parent);
    // The spin box holds its value inside the range, so typing cannot give zero runs or more than
    // the maximum.
    editor->setRange(1, Kovra::MAX_LAEUFE);
    editor->setToolTip(::tr("Anzahl der Läufe, 1 bis %1").arg(Kovra::MAX_LAEUFE));
    return editor;
}

QWidget *PunkteInputDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *editor = new QDoubleSpinBox(parent);
    editor->setDecimals(2);
    editor->setRange(-100, 10000);
    editor->setToolTip(::tr("Punkte mit 2 Nachkommastellen"));
    return editor;
}

QWidget *ChoiceInputDelegate::create_choice_editor(QWidget *parent, const QList<QPair<QString, QString>> &items) const
{
    auto *editor = new QComboBox(parent);
    // The first text of a pair is shown and the second becomes the item's data, which setModelData
    // writes: Slalom is shown and SL is stored.
    for (const auto &[shown, stored] : items)
        editor->addItem(shown, stored);
    editor->setToolTip(::tr("Status"));
    auto *self = const_cast<ChoiceInputDelegate *>(this);
    // Connected only after the items are in, because the first item moves the index from -1 to 0
    // and would commit and close an editor that is not open yet. Choosing the current entry again
    // changes no index, so it does not commit. The cast is needed since createEditor is const and
    // emitting the signals is not.
    connect(editor, &QComboBox::currentIndexChanged, self, [self, editor] { self->commit_and_close_editor(editor); });
    return editor;
}

void ChoiceInputDelegate::commit_and_close_editor(QWidget *editor)
{
    // The order matters: committing reads the choice from the editor, and closing lets the view
    // dispose of it.
    emit commitData(editor);
    emit closeEditor(editor);
}

// By default a stored value that is missing from the list is not added, and the editor then stays
// on its first entry. DisziplinInputDelegate overrides this.
void ChoiceInputDelegate::add_unknown_value(QComboBox *, const QString &) const
{
}

void ChoiceInputDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combobox = qobject_cast<QComboBox *>(editor);
    if (!combobox)
        return QStyledItemDelegate::setEditorData(editor, index);
    const QString value = index.data(Qt::EditRole).toString();
    if (value.isEmpty())
        return;
    // Moving the index would run the connection made in create_choice_editor, and the editor would
    // commit and close while it is being opened.
    const QSignalBlocker blocker(combobox);
    if (combobox->findData(value) < 0)
        add_unknown_value(combobox, value);
    // Searched again because add_unknown_value may have added the value in between.
    const int found = combobox->findData(value);
    if (found >= 0)
        combobox->setCurrentIndex(found);
}

void ChoiceInputDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *combobox = qobject_cast<QComboBox *>(editor);
    if (!combobox)
        return QStyledItemDelegate::setModelData(editor, model, index);
    // The base class would write the text shown in the box; the model needs the code kept as the
    // item's data.
    model->setData(index, combobox->currentData().toString(), Qt::EditRole);
}

QList<QPair<QString, QString>> DisziplinInputDelegate::disziplinen()
{
    // The empty entry stores an empty text, not NULL.
    return {
        {QString(), QStringLiteral("")},
        {::tr("Slalom"), QStringLiteral("SL")},
        {::tr("Riesenslalom"), QStringLiteral("RS")},
        {::tr("Super-G"), QStringLiteral("SG")},
        {::tr("Abfahrt"), QStringLiteral("A")},
        {::tr("Slalom Cross"), QStringLiteral("SC")},
        {::tr("Race Cross"), QStringLiteral("RC")},
        {::tr("andere"), QStringLiteral("andere")},
    };
}

QWidget *DisziplinInputDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    // Imports store every code of the race catalogue (e.g. "KC", "VL"), so the list offers them too.
    QList<QPair<QString, QString>> items = disziplinen();
    for (const auto &[name, code] : TableWettkaempfe::disziplin_kurznamen) {
        // Codes are compared, not names, so SL from the catalogue does not appear beside Slalom.
        // The search covers what was appended so far, so a code listed twice in the catalogue is
        // offered once.
        const bool listed = std::any_of(items.cbegin(), items.cend(), [&](const auto &item) { return item.second == code; });
        if (!listed)
            items.append({::tr(name), code});
    }
    return create_choice_editor(parent, items);
}

void DisziplinInputDelegate::add_unknown_value(QComboBox *combobox, const QString &value) const
{
    // A code that no list knows is shown as itself and becomes the current entry; without it the
    // editor would open on the empty entry, as if nothing were stored.
    combobox->addItem(value, value);
}

QWidget *RunStatusInputDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The empty entry has to come first. A cell without a status opens on it, and choosing OK is
    // then a change of index, which is what commits; were OK the first entry, it would already be
    // current and picking it would do nothing.
    QList<QPair<QString, QString>> items{{QString(), QStringLiteral("")}};
    for (const char *state : {"OK", "NiZ", "DQ", "NaS"})
        items.append({QString::fromLatin1(state), QString::fromLatin1(state)});
    return create_choice_editor(parent, items);
}

void RunStatusInputDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // The empty entry is a starting point, not a value. Committing it leaves the cell as it was,
    // so a status can be replaced here but not removed.
    if (auto *combobox = qobject_cast<QComboBox *>(editor); combobox && combobox->currentData().toString().isEmpty())
        return;
    ChoiceInputDelegate::setModelData(editor, model, index);
}

namespace {

const QSqlRelationalTableModel *starter_relation_model(const QModelIndex &index)
{
    const auto *model = qobject_cast<const QSqlRelationalTableModel *>(index.model());
    // A column without a relation has an empty table name and gives null, as does a model that is
    // not relational itself, such as a proxy in front of one. The callers then leave the work to
    // Qt's own delegate.
    if (model && model->relation(index.column()).tableName() == QLatin1String("v_starter_for_zeiten"))
        return model;
    return nullptr;
}

} // namespace

QWidget *ZeitenStartnummerRelationalDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                                           const QModelIndex &index) const
{
    const QSqlRelationalTableModel *model = starter_relation_model(index);
    if (!model)
        return QSqlRelationalDelegate::createEditor(parent, option, index);
    QSqlTableModel *starters = model->relationModel(index.column());
    auto *editor = new QComboBox(parent);
    editor->setEditable(false);
    // The box stays empty then, so its index is -1 and setModelData stores nothing.
    if (!starters)
        return editor;
    // Qt's SQL models load rows in batches when the driver cannot report the size of a result, as
    // with SQLite. Without this loop, starters beyond the first batch would be missing from the
    // list.
    while (starters->canFetchMore())
        starters->fetchMore();
    for (int row = 0; row < starters->rowCount(); ++row) {
        const QSqlRecord record = starters->record(row);
        editor->addItem(record.value(QStringLiteral("for_delegate")).toString());
        // The box started empty, so item and row have the same index. Two values are kept with
        // each item: the id is what gets written, and the start number is what setEditorData
        // searches for.
        editor->setItemData(row, record.value(QStringLiteral("id")), StarterIdRole);
        editor->setItemData(row, record.value(QStringLiteral("startnummer")), StartnummerRole);
    }
    return editor;
}

void ZeitenStartnummerRelationalDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combobox = qobject_cast<QComboBox *>(editor);
    if (!combobox || !starter_relation_model(index))
        return QSqlRelationalDelegate::setEditorData(editor, index);
    // The relational model shows the start number in place of the starter id.
    const QString startnummer = index.data(Qt::DisplayRole).toString();
    for (int i = 0; i < combobox->count(); ++i) {
        if (combobox->itemData(i, StartnummerRole).toString() == startnummer) {
            combobox->setCurrentIndex(i);
            return;
        }
    }
    // If no item has the cell's number, the first one is shown. An empty list gives -1, which
    // setModelData takes as nothing to store.
    combobox->setCurrentIndex(combobox->count() > 0 ? 0 : -1);
}

void ZeitenStartnummerRelationalDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                                       const QModelIndex &index) const
{
    auto *combobox = qobject_cast<QComboBox *>(editor);
    if (!combobox || !starter_relation_model(index))
        return QSqlRelationalDelegate::setModelData(editor, model, index);
    if (combobox->currentIndex() < 0)
        return;
    const QVariant starter_id = combobox->currentData(StarterIdRole);
    auto *sql_model = qobject_cast<QSqlRelationalTableModel *>(model);
    // Qt's relational model compares a new key with the start number it shows and takes an equal
    // one for no change, so such a choice is written to the row directly.
    if (!sql_model || starter_id.toString() != index.data(Qt::EditRole).toString()) {
        // The usual way: id 12 in a cell that shows start number 40 is a visible change, and the
        // model handles it. Id 40 in that same cell would look like no change to the model and
        // goes on to the UPDATE below.
        model->setData(index, starter_id, Qt::EditRole);
        return;
    }
    // The UPDATE finds its row by a single key column, so a table with no primary key or one of
    // several columns is left unchanged.
    const QSqlIndex key = sql_model->primaryKey();
    if (key.count() != 1)
        return;
    QSqlDatabase db = sql_model->database();
    const QSqlDriver *driver = db.driver();
    // Table and column names cannot be bound as values, so they are put into the statement as
    // text, quoted by the driver.
    const auto name = [driver](const QString &identifier) {
        return driver->escapeIdentifier(identifier, QSqlDriver::FieldName);
    };
    QSqlQuery query(db);
    // The column's name is read from the table itself, because the relational model names a
    // related column after the field it displays. This relies on the model's columns being in the
    // same order as the table's.
    query.prepare(QStringLiteral("UPDATE %1 SET %2 = :starter_id WHERE %3 = :key")
                      .arg(driver->escapeIdentifier(sql_model->tableName(), QSqlDriver::TableName),
                           name(db.record(sql_model->tableName()).fieldName(index.column())), name(key.fieldName(0))));
    query.bindValue(QStringLiteral(":starter_id"), starter_id);
    query.bindValue(QStringLiteral(":key"), sql_model->record(index.row()).value(key.fieldName(0)));
    if (!query.exec())
        qWarning().noquote() << query.lastError().text();
    // The row was changed without the model's knowledge, so the table is read again, also after a
    // failed UPDATE. This resets the model and discards edits not yet submitted; `index` must not
    // be used after it.
    sql_model->select();
}

QString RunnerStateHighlightedRowDelegate::row_state(const QModelIndex &index)
{
    const QAbstractItemModel *model = index.model();
    if (!model)
        return {};
    // The lists hold every runner of a run, and a selected row asks at every repaint: the model
    // looks its row up.
    const QVariant listed = index.data(RunnerStatesRole);
    // A model that answers this role decides alone, even with an empty list, which means no state.
    // The status column is read only for models that do not answer it.
    if (listed.isValid()) {
        const QStringList states = listed.toStringList();
        QString found;
        // A later state wins: a queued runner shows as Ready whatever else lists him.
        for (const char *state : {"DQ", "NiZ", "NaS", "OK", "AdS", "Ready"})
            if (states.contains(QLatin1String(state)))
                found = QString::fromLatin1(state);
        // With both DQ and OK listed, the loop meets DQ first and OK after it, so OK is returned.
        return found;
    }
    // Without the role, the state comes from the text shown in the row's status column. A check
    // mark stands for OK, DQ and NiZ stand for themselves, and other text gives no highlight.
    const QString status = model->index(index.row(), status_column).data(Qt::DisplayRole).toString();
    if (status == QStringLiteral("✓"))
        return QStringLiteral("OK");
    if (status == QLatin1String("DQ") || status == QLatin1String("NiZ"))
        return status;
    return {};
}

void RunnerStateHighlightedRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                              const QModelIndex &index) const
{
    // Checked first because this runs for each painted cell: rows that are not selected are spared
    // the search for their state.
    if (!option.state.testFlag(QStyle::State_Selected))
        return CachedTextDelegate::paint(painter, option, index);
    const QString state = row_state(index);
    // The theme's entry is named after the state, for example DQ_HL. Without a state or an entry
    // for it, the row is painted like any other selected one.
    const auto pair = state.isEmpty() ? std::nullopt : CurrentTheme::theme().color_pair(state + QStringLiteral("_HL"));
    if (!pair)
        return CachedTextDelegate::paint(painter, option, index);
    // The option is const and belongs to the view, so the colour is set in a copy. Only the text
    // colour of the selection is replaced; the fill behind it is not touched here.
    QStyleOptionViewItem highlighted = option;
    highlighted.palette.setColor(QPalette::HighlightedText, pair->text());
    CachedTextDelegate::paint(painter, highlighted, index);
}
