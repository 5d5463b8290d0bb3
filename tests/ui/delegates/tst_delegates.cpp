/*
 * Checks how table cells are edited and painted by running the real delegates in small in-memory
 * tables. The editing tests mostly put a delegate in a `Cell`, open an editor with `open()`,
 * change it, call `setModelData` where the delegate doesn't commit by itself, and compare the
 * stored value with `value()`. The starter picker runs the same path against a database table, so
 * the written foreign key is read back with SQL. The painting tests grab the viewport as an image
 * or record the palettes handed to the style. Test functions with a `_data` partner run once per
 * row of it.
 */
#include "database/database.h"
#include "database/table_definitions_base.h"
#include "database/table_definitions_timing.h"
#include "support/testdb.h"
#include "support/testmain.h"
#include "ui/button_delegate.h"
#include "ui/cached_text_delegate.h"
#include "ui/delegates.h"
#include "ui/palettes.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QProxyStyle>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlRelationalTableModel>
#include <QStandardItemModel>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTimeEdit>

#include <typeinfo>

namespace {

// A one-column table whose cell is edited through `delegate` in a real view.
struct Cell
{
    // The view doesn't take ownership of a delegate, so the constructor makes the view its parent;
    // callers can pass a plain `new` or a delegate created without parent and need not delete it.
    // The value is stored before the view is attached, so no editor can be open while it changes.
    // The view is shown because the tests edit and measure it as a user would see it.
    explicit Cell(QStyledItemDelegate *delegate, const QVariant &value)
    {
        model.setItem(0, 0, new QStandardItem);
        model.setData(model.index(0, 0), value, Qt::EditRole);
        view.setModel(&model);
        delegate->setParent(&view);
        view.setItemDelegateForColumn(0, delegate);
        view.show();
    }
    // The view asks the delegate for an editor, fills it from the cell and parents it to its
    // viewport, where it is then looked up by type. The result is null if no editor of type
    // `Editor` was opened. A closed editor is deleted later by the event loop, so a test that
    // opens a second one first waits until the old one is gone; otherwise the search could return
    // the old widget.
    template <class Editor>
    Editor *open()
    {
        view.edit(model.index(0, 0));
        return view.viewport()->findChild<Editor *>();
    }
    // Reads the edit role, the raw stored value, and not the text that a delegate makes of it for
    // display.
    QVariant value() const { return model.data(model.index(0, 0), Qt::EditRole); }

    // Declared before `view`: members are destroyed in reverse order, so the view goes first and
    // never points at a dead model.
    QStandardItemModel model;
    QTableView view;
};

// Records the palette of every push button the view paints.
class ButtonPaletteStyle : public QProxyStyle
{
public:
    // A fixed base style keeps the painting independent of the platform the test runs on.
    ButtonPaletteStyle() : QProxyStyle(QStringLiteral("Fusion")) {}
    // Notes the palette and then passes the call on, so the view is painted as usual. Of the
    // controls that pass through here, only CE_PushButton is recorded, which gives one entry per
    // painted button and none for the parts it is made of.
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element == CE_PushButton)
            palettes.append(option->palette);
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    // Mutable because `drawControl` is const in QStyle, yet has to add to the list.
    mutable QList<QPalette> palettes;
};

// Gives the visible texts in index order, so a test can check wording and order in one comparison.
QStringList item_texts(const QComboBox *combobox)
{
    QStringList texts;
    for (int i = 0; i < combobox->count(); ++i)
        texts.append(combobox->itemText(i));
    return texts;
}

} // namespace

class TestDelegates : public QObject
{
    Q_OBJECT

private slots:
    void factory_builds_a_new_delegate_per_column_data();
    void factory_builds_a_new_delegate_per_column();
    void editors_work_without_a_view();
    void date_round_trip();
    void date_empty_cell_opens_on_default_date();
    void time_round_trip();
    void line_edit_rules_data();
    void line_edit_rules();
    void spin_box_limits();
    void run_status_commits_at_once();
    void run_status_empty_choice_changes_nothing();
    void disziplin_offers_every_code_and_keeps_unknown_ones();
    void starter_picker_writes_the_starter_id();
    void highlighted_row_state_data();
    void highlighted_row_state();
    void highlighted_row_paints_the_state_colour();
    void buttons_are_painted_with_one_palette_across_repaints();
    void cached_text_paints_as_the_style_data();
    void cached_text_paints_as_the_style();
};

// Gives one row per editor kind and the class expected for it. The kind travels as an int and is
// cast back to `EditorKind` in the test. `EditorKind::None` has no row because it gives no
// delegate; the test checks it separately.
void TestDelegates::factory_builds_a_new_delegate_per_column_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("class_name");
    const QList<QPair<EditorKind, const char *>> kinds{
        {EditorKind::QSqlRelationalDelegate, "QSqlRelationalDelegate"},
        {EditorKind::DateInputDelegate, "DateInputDelegate"},
        {EditorKind::DateTimeInputDelegate, "DateTimeInputDelegate"},
        {EditorKind::TimeInputDelegate, "TimeInputDelegate"},
        {EditorKind::YearInputDelegate, "YearInputDelegate"},
        {EditorKind::GenderInputDelegate, "GenderInputDelegate"},
        {EditorKind::ShortNameInputDelegate, "ShortNameInputDelegate"},
        {EditorKind::StringInputDelegate, "StringInputDelegate"},
        {EditorKind::LaeufeInputDelegate, "LaeufeInputDelegate"},
        {EditorKind::PunkteInputDelegate, "PunkteInputDelegate"},
        {EditorKind::DisziplinInputDelegate, "DisziplinInputDelegate"},
        {EditorKind::RunStatusInputDelegate, "RunStatusInputDelegate"},
        {EditorKind::ZeitenStartnummerRelationalDelegate, "ZeitenStartnummerRelationalDelegate"},
    };
    for (const auto &[kind, name] : kinds)
        QTest::newRow(name) << int(kind) << QString::fromLatin1(name);
}

// Two calls with the same info must give two objects, so that columns never share one delegate and
// its settings. Both belong to `owner`, which deletes them at the end of the test.
void TestDelegates::factory_builds_a_new_delegate_per_column()
{
    QFETCH(int, kind);
    QFETCH(QString, class_name);
    QObject owner;
    const DelegateInfo info{EditorKind(kind)};
    QStyledItemDelegate *first = create_delegate(info, &owner);
    QStyledItemDelegate *second = create_delegate(info, &owner);
    QVERIFY(first && second && first != second);
    QCOMPARE(first->parent(), &owner);
    // Qt's relational delegate has no meta-object of its own.
    if (EditorKind(kind) == EditorKind::QSqlRelationalDelegate)
        QCOMPARE(typeid(*first), typeid(QSqlRelationalDelegate));
    else
        QCOMPARE(QString::fromLatin1(first->metaObject()->className()), class_name);
    // The kind `None` means a column without its own delegate and gives null, so callers have to
    // check before using the result.
    QCOMPARE(create_delegate({EditorKind::None}, &owner), nullptr);
}

// Editors are created here with a default style option and an invalid index, so `createEditor`
// must not read the model or look for a view. The widgets belong to `parent` and outlive the
// delegates that made them.
void TestDelegates::editors_work_without_a_view()
{
    QWidget parent;
    const TableVeranstaltungen veranstaltungen;
    // The delegate has no parent, so the unique_ptr owns it. Its default date and display format
    // come from the table definition of column 13; the checks below show that both reach the
    // editor.
    std::unique_ptr<QStyledItemDelegate> saison(create_delegate(veranstaltungen.column(13).delegate, nullptr));
    auto *date = qobject_cast<QDateEdit *>(saison->createEditor(&parent, {}, {}));
    QVERIFY(date);
    QCOMPARE(date->date(), QDate(2020, 7, 1));
    QCOMPARE(date->displayFormat(), QStringLiteral("d. MMMM"));
    QVERIFY(date->calendarPopup());
    // The permitted range moves with the current date, 20 years to either side, so the expected
    // limits are computed instead of written down.
    QCOMPARE(date->minimumDate(), QDate::currentDate().addYears(-20));
    QCOMPARE(date->maximumDate(), QDate::currentDate().addYears(20));
    QCOMPARE(date->toolTip(), QStringLiteral("Datum (TT.MM.JJJJ)"));
    QCOMPARE(qobject_cast<DateInputDelegate *>(saison.get())->custom_display_format, QStringLiteral("d. MMMM"));

    // Each kind is created from the kind alone, which shows that these tool tips don't depend on
    // further fields of the delegate info.
    const QList<QPair<EditorKind, QString>> tooltips{
        {EditorKind::LaeufeInputDelegate, "Anzahl der Läufe, 1 bis 4"},
        {EditorKind::PunkteInputDelegate, "Punkte mit 2 Nachkommastellen"},
        {EditorKind::ShortNameInputDelegate, "Max. 5 Zeichen"},
        {EditorKind::GenderInputDelegate, "Geschlecht (m/w)"},
        {EditorKind::YearInputDelegate, "4-stellige Zahl"},
        {EditorKind::DisziplinInputDelegate, "Status"},
        {EditorKind::RunStatusInputDelegate, "Status"},
        {EditorKind::TimeInputDelegate, "Uhrzeit"},
    };
    for (const auto &[kind, tooltip] : tooltips) {
        // The delegate is deleted at the end of each pass, while its editor stays with `parent`
        // until the test ends.
        std::unique_ptr<QStyledItemDelegate> delegate(create_delegate({kind}, nullptr));
        QCOMPARE(delegate->createEditor(&parent, {}, {})->toolTip(), tooltip);
    }
    StringInputDelegate strings;
    QCOMPARE(qobject_cast<QLineEdit *>(strings.createEditor(&parent))->maxLength(), 64);
}

// Follows one date through its three forms: the cell holds the text "2024-03-09", the view shows
// "09.03.2024", and the editor works with a QDate. After the edit the cell must again hold text in
// the stored form, here "2024-04-01".
void TestDelegates::date_round_trip()
{
    Cell cell(new DateInputDelegate, QStringLiteral("2024-03-09"));
    auto *delegate = qobject_cast<QStyledItemDelegate *>(cell.view.itemDelegateForColumn(0));
    QCOMPARE(delegate->displayText(QStringLiteral("2024-03-09"), QLocale()), QStringLiteral("09.03.2024"));
    // Text that is no date is shown unchanged, so a wrong entry stays visible to the user instead
    // of turning into an empty cell.
    QCOMPARE(delegate->displayText(QStringLiteral("irgendwann"), QLocale()), QStringLiteral("irgendwann"));
    // Makes the column far too narrow for a date editor. The width check after opening can then
    // only pass if opening the editor widened the column.
    cell.view.setColumnWidth(0, 20);
    auto *editor = cell.open<QDateEdit>();
    QVERIFY(editor);
    QCOMPARE(editor->date(), QDate(2024, 3, 9));
    QVERIFY(cell.view.columnWidth(0) >= editor->sizeHint().width());
    editor->setDate(QDate(2024, 4, 1));
    delegate->setModelData(editor, &cell.model, cell.model.index(0, 0));
    // The comparison is with a string variant, so a stored QDate would fail even for the right
    // day.
    QCOMPARE(cell.value(), QVariant(QStringLiteral("2024-04-01")));
}

// An empty cell has no date to show, so the editor falls back to the default given to the
// delegate, here 1 July 2020. Without a default it opens on the current day.
void TestDelegates::date_empty_cell_opens_on_default_date()
{
    Cell cell(new DateInputDelegate(QDate(2020, 7, 1), QStringLiteral("d. MMMM")), QString());
    QCOMPARE(cell.open<QDateEdit>()->date(), QDate(2020, 7, 1));
    Cell today(new DateInputDelegate, QString());
    QCOMPARE(today.open<QDateEdit>()->date(), QDate::currentDate());
}

// Times are stored with seconds but shown and edited without them: "09:30:00" appears as "09:30",
// and writing the editor back gives "09:30:00" again.
void TestDelegates::time_round_trip()
{
    Cell cell(new TimeInputDelegate, QStringLiteral("09:30:00"));
    auto *delegate = qobject_cast<QStyledItemDelegate *>(cell.view.itemDelegateForColumn(0));
    QCOMPARE(delegate->displayText(QStringLiteral("09:30:00"), QLocale()), QStringLiteral("09:30"));
    // Text that is no time passes through unchanged, as with dates.
    QCOMPARE(delegate->displayText(QStringLiteral("9 Uhr"), QLocale()), QStringLiteral("9 Uhr"));
    auto *editor = cell.open<QTimeEdit>();
    QCOMPARE(editor->displayFormat(), QStringLiteral("hh:mm"));
    QCOMPARE(editor->time(), QTime(9, 30));
    // Writes the editor back untouched first: opening and leaving a cell must not alter its value.
    // Only then is a new time set, where 13:05 has to come back as "13:05:00" with the seconds
    // filled in.
    delegate->setModelData(editor, &cell.model, cell.model.index(0, 0));
    QCOMPARE(cell.value(), QVariant(QStringLiteral("09:30:00")));
    editor->setTime(QTime(13, 5));
    delegate->setModelData(editor, &cell.model, cell.model.index(0, 0));
    QCOMPARE(cell.value(), QVariant(QStringLiteral("13:05:00")));
}

// Each row gives the keys typed and the text the cell should hold afterwards. The cell starts with
// "alt", so "alt" as the expected result means that the entry was refused and the old value kept.
void TestDelegates::line_edit_rules_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    const int gender = int(EditorKind::GenderInputDelegate);
    const int year = int(EditorKind::YearInputDelegate);
    const int short_name = int(EditorKind::ShortNameInputDelegate);
    QTest::newRow("gender m") << gender << "m" << "m";
    QTest::newRow("gender w") << gender << "w" << "w";
    QTest::newRow("gender x refused") << gender << "x" << "alt";
    // The first letter fills the field, so the second is dropped and "w" is stored; the entry as a
    // whole is not refused.
    QTest::newRow("gender one letter only") << gender << "wm" << "w";
    QTest::newRow("gender upper case refused") << gender << "M" << "alt";
    // Nothing is typed and the field is left empty. That must not wipe out the stored gender.
    QTest::newRow("gender empty refused") << gender << "" << "alt";
    // 1920 is the lowest year accepted, with 1919 refused below. At the upper end 29999 is still
    // stored and 30000 is not, so five digits alone are no reason to refuse.
    QTest::newRow("year 1920") << year << "1920" << "1920";
    QTest::newRow("year five digits") << year << "29999" << "29999";
    QTest::newRow("year 1919 refused") << year << "1919" << "alt";
    QTest::newRow("year 30000 refused") << year << "30000" << "alt";
    QTest::newRow("year letters refused") << year << "19a5" << "alt";
    // Too long an entry is cut instead of refused: of six typed characters the first five are
    // stored.
    QTest::newRow("short name cut to 5") << short_name << "123456" << "12345";
}

// Types with key events instead of setting the text, because only typed input passes through the
// field's validator and length limit as a user's would. The field is cleared first so that the old
// "alt" doesn't take up room or mix with the typed text.
void TestDelegates::line_edit_rules()
{
    QFETCH(int, kind);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Cell cell(create_delegate({EditorKind(kind)}, nullptr), QStringLiteral("alt"));
    auto *editor = cell.open<QLineEdit>();
    QVERIFY(editor);
    editor->clear();
    QTest::keyClicks(editor, typed);
    cell.view.itemDelegateForColumn(0)->setModelData(editor, &cell.model, cell.model.index(0, 0));
    QCOMPARE(cell.value().toString(), stored);
}

// The delegates are temporaries that are gone after each statement. The editors stay valid because
// they belong to `parent`, not to the delegate.
void TestDelegates::spin_box_limits()
{
    QWidget parent;
    auto *laeufe = qobject_cast<QSpinBox *>(LaeufeInputDelegate().createEditor(&parent));
    QCOMPARE(laeufe->minimum(), 1);
    QCOMPARE(laeufe->maximum(), 4);
    auto *punkte = qobject_cast<QDoubleSpinBox *>(PunkteInputDelegate().createEditor(&parent));
    QCOMPARE(punkte->decimals(), 2);
    QCOMPARE(punkte->minimum(), -100.0);
    QCOMPARE(punkte->maximum(), 10000.0);
}

// A choice in the status box is written at once, without `setModelData` being called by the test
// and without the user leaving the cell. The editor then closes itself.
void TestDelegates::run_status_commits_at_once()
{
    Cell cell(new RunStatusInputDelegate, QStringLiteral("DQ"));
    QPointer<QComboBox> editor = cell.open<QComboBox>();
    QCOMPARE(item_texts(editor), (QStringList{"", "OK", "NiZ", "DQ", "NaS"}));
    QCOMPARE(editor->currentText(), QStringLiteral("DQ"));
    // Filling the editor also sets its current index. This makes sure that step wasn't taken for a
    // choice by the user and didn't write or close anything.
    QCOMPARE(cell.value(), QVariant(QStringLiteral("DQ")));
    editor->setCurrentIndex(editor->findText(QStringLiteral("OK")));
    QCOMPARE(cell.value(), QVariant(QStringLiteral("OK")));
    // The editor is deleted by the event loop some time after it closes, so the test waits; the
    // QPointer turns null once the widget is gone.
    QTRY_VERIFY(editor.isNull());
}

// "AdS" is not among the offered texts, so the box opens on the empty entry at index 0. Choosing
// "OK" replaces the value, but going back to the empty entry must leave "OK" in the cell: the
// empty entry is no way to delete a status.
void TestDelegates::run_status_empty_choice_changes_nothing()
{
    Cell cell(new RunStatusInputDelegate, QStringLiteral("AdS"));
    QPointer<QComboBox> editor = cell.open<QComboBox>();
    QCOMPARE(editor->currentIndex(), 0);
    editor->setCurrentIndex(1);
    QCOMPARE(cell.value(), QVariant(QStringLiteral("OK")));
    // Waits for the first editor to be deleted, so that `open()` below can only find the new one.
    QTRY_VERIFY(editor.isNull());
    editor = cell.open<QComboBox>();
    editor->setCurrentIndex(0);
    QCOMPARE(cell.value(), QVariant(QStringLiteral("OK")));
}

// The box shows names and keeps the short code as item data: "RS" in the cell opens as
// "Riesenslalom", and choosing the item with the data "KC" stores "KC". Like the status box, it
// writes at once and closes. Unlike there, the empty entry is a real choice and clears the cell.
void TestDelegates::disziplin_offers_every_code_and_keeps_unknown_ones()
{
    Cell cell(new DisziplinInputDelegate, QStringLiteral("RS"));
    QPointer<QComboBox> editor = cell.open<QComboBox>();
    QStringList codes;
    for (int i = 0; i < editor->count(); ++i)
        codes.append(editor->itemData(i).toString());
    // Both the set of codes and their order are fixed here, with the empty entry first.
    QCOMPARE(codes, (QStringList{"", "SL", "RS", "SG", "A", "SC", "RC", "andere", "KC", "VL"}));
    QCOMPARE(editor->itemText(1), QStringLiteral("Slalom"));
    QCOMPARE(editor->currentText(), QStringLiteral("Riesenslalom"));
    editor->setCurrentIndex(editor->findData(QStringLiteral("KC")));
    QCOMPARE(cell.value(), QVariant(QStringLiteral("KC")));
    QTRY_VERIFY(editor.isNull());

    editor = cell.open<QComboBox>();
    // Clearing has to store a string that is empty but not null. The two are equal under ==, so
    // the type and `isNull` are checked instead of comparing with "".
    editor->setCurrentIndex(0);
    QCOMPARE(cell.value().typeId(), QMetaType::QString);
    QVERIFY(!cell.value().toString().isNull());
    QTRY_VERIFY(editor.isNull());

    // A stored code the list does not know survives opening and leaving the editor.
    cell.model.setData(cell.model.index(0, 0), QStringLiteral("XY"));
    // An unknown code must be the current item when the editor opens. If the box fell back to
    // another entry, `setModelData` below would overwrite "XY" although the user chose nothing.
    editor = cell.open<QComboBox>();
    QCOMPARE(editor->currentData().toString(), QStringLiteral("XY"));
    cell.view.itemDelegateForColumn(0)->setModelData(editor, &cell.model, cell.model.index(0, 0));
    QCOMPARE(cell.value(), QVariant(QStringLiteral("XY")));
}

// The picker shows start numbers and names but has to write the starter's id into the timing row.
// The test picks the second starter, reads the id back from the database, reopens the editor and
// switches back to the first.
void TestDelegates::starter_picker_writes_the_starter_id()
{
    TestDb db;
    // Opens the default connection, which the model, the queries and the clean-up at the end all
    // use.
    KovraDatabase::open_default_connection(db.path());
    const auto sql = [](const char *statement) { KovraDatabase::exec(QString::fromUtf8(statement)); };
    // The rows are inserted from parent to child: event, race, competitors, starters and last the
    // timing row, since each refers to ids of the ones before.
    sql("INSERT INTO veranstaltungen (id, bezeichnung) VALUES (1, 'Vereinsmeisterschaft')");
    sql("INSERT INTO wettkaempfe (id, veranstaltungs_id, disziplin, name) VALUES (1, 1, 'SL', 'Slalom')");
    sql("INSERT INTO wettkaempfer (id, veranstaltungs_id, name, vorname, geschlecht, jahrgang, verein) VALUES "
        "(1, 1, 'Berger', 'Anna', 'w', 2010, 'SC'), (2, 1, 'Huber', 'Max', 'm', 2011, 'SC')");
    // Start numbers differ from the ids, so writing the wrong one shows; the chosen starter's id
    // equals the start number shown before.
    sql("INSERT INTO starter (id, wettkampf_id, wettkaempfer_id, startnummer) VALUES (1, 1, 1, '2'), (2, 1, 2, '5')");
    // The timing row starts with starter id 1, whose start number is 2. The cell must therefore
    // show "2" while the table holds 1.
    sql("INSERT INTO zeiten (id, starter_id, wettkampf_id, lauf_nr) VALUES (1, 1, 1, 1)");
    {
        // Model and view live in an inner block so that they and the queries they hold are gone
        // before the connection is removed below. Qt warns about a connection that is removed
        // while still in use, and queries on it stop working.
        QSqlRelationalTableModel model;
        model.setTable(TableZeiten::table_name);
        const TableZeiten zeiten;
        // The relation replaces the stored id by a column of the related table for display. It is
        // set after `setTable`, which clears the model, and before `select`, which builds its join
        // from it.
        model.setRelation(1, zeiten.column(1).relation);
        // Every changed field is written at once, so no separate save step is needed after the
        // editor hands over its value.
        model.setEditStrategy(QSqlTableModel::OnFieldChange);
        QVERIFY(model.select());
        QTableView view;
        view.setModel(&model);
        view.setItemDelegateForColumn(1, create_delegate(zeiten.column(1).delegate, &view));
        view.show();
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("2"));

        view.edit(model.index(0, 1));
        auto *editor = view.viewport()->findChild<QComboBox *>();
        QVERIFY(editor);
        // With free text allowed, a user could enter something that belongs to no starter.
        QVERIFY(!editor->isEditable());
        QCOMPARE(editor->count(), 2);
        QVERIFY(editor->itemText(1).contains(QStringLiteral("Huber")));
        QCOMPARE(editor->currentIndex(), 0);
        // Picks Huber with id 2 and start number 5. A delegate that wrote the start number would
        // leave 5 in the table, not the 2 expected below.
        editor->setCurrentIndex(1);
        view.itemDelegateForColumn(1)->setModelData(editor, &model, model.index(0, 1));
        QVERIFY2(model.submitAll(), qPrintable(model.lastError().text()));
        QCOMPARE(KovraDatabase::select_one_field(QStringLiteral("SELECT starter_id FROM zeiten WHERE id = 1")).toInt(), 2);
        // Reads the table anew, so the cell's "5" comes from the join on the stored id and not
        // from a value the model still had in memory.
        QVERIFY(model.select());
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("5"));

        // Closes the editor the way a delegate does, by its signal, and waits until it is deleted.
        // Otherwise the search after the second `edit` could return this old box.
        QPointer<QComboBox> closed = editor;
        emit view.itemDelegateForColumn(1)->closeEditor(editor);
        QTRY_VERIFY(closed.isNull());
        view.edit(model.index(0, 1));
        editor = view.viewport()->findChild<QComboBox *>();
        QVERIFY(editor);
        // The editor has to find its entry again from the cell, which now belongs to starter 2 at
        // index 1.
        QCOMPARE(editor->currentIndex(), 1);
        editor->setCurrentIndex(0);
        view.itemDelegateForColumn(1)->setModelData(editor, &model, model.index(0, 1));
        // This time neither `submitAll` nor `select` is called: handing over the value must both
        // write the row and refresh the displayed start number.
        QCOMPARE(KovraDatabase::select_one_field(QStringLiteral("SELECT starter_id FROM zeiten WHERE id = 1")).toInt(), 1);
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("2"));
    }
    // `database()` returns a temporary handle that is gone after this statement, so no copy is
    // left when the connection is removed.
    QSqlDatabase::database().close();
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
}

void TestDelegates::highlighted_row_state_data()
{
    // The states whose lists hold the row, as a model with lists answers; none without lists.
    QTest::addColumn<QVariant>("listed");
    // The text of the row's status column, which counts only when the model gives no list of
    // states.
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("state");
    // A row can be in several lists at once, so there is an order of rank: "Ready" beats "NaS"
    // although it comes second in the list, and "AdS" beats "OK" in the next row.
    QTest::newRow("queued wins over not at start") << QVariant(QStringList{"NaS", "Ready"}) << "" << "Ready";
    QTest::newRow("on course wins over valid") << QVariant(QStringList{"AdS", "OK"}) << "" << "AdS";
    QTest::newRow("disqualified") << QVariant(QStringList{"DQ"}) << "" << "DQ";
    // An empty list is an answer too: the row has no state, and the "DQ" in the status column is
    // not used instead.
    QTest::newRow("not listed") << QVariant(QStringList{}) << "DQ" << "";
    // The invalid variant stands for a model without lists, so the status text decides. The tick
    // becomes "OK", "DQ" and "NiZ" are taken over, and a text such as "AdS" gives no state.
    QTest::newRow("status tick") << QVariant() << "✓" << "OK";
    QTest::newRow("status DQ") << QVariant() << "DQ" << "DQ";
    QTest::newRow("status NiZ") << QVariant() << "NiZ" << "NiZ";
    QTest::newRow("status other") << QVariant() << "AdS" << "";
}

// The state is asked for at column 3 while the status text sits in `status_column`, so `row_state`
// has to find that column in the same row by itself.
void TestDelegates::highlighted_row_state()
{
    QFETCH(QVariant, listed);
    QFETCH(QString, status);
    QFETCH(QString, state);
    QStandardItemModel model(1, 7);
    model.setData(model.index(0, RunnerStateHighlightedRowDelegate::status_column), status);
    // The role is left unset for an invalid variant; an empty list is valid and is stored, which
    // keeps the two cases apart.
    if (listed.isValid())
        model.setData(model.index(0, 3), listed, RunnerStateHighlightedRowDelegate::RunnerStatesRole);
    QCOMPARE(RunnerStateHighlightedRowDelegate::row_state(model.index(0, 3)), state);
}

// Both rows have the state "DQ" but only the first is selected. The state's highlight text colour
// must show up in that row and be absent in the other, so the colour marks the selected row and
// not each disqualified one.
void TestDelegates::highlighted_row_paints_the_state_colour()
{
    QStandardItemModel model(2, 7);
    for (int row = 0; row < 2; ++row) {
        // Full block characters give large areas in the plain text colour. Ordinary letters are
        // thin and smoothed at the edges, so hardly a pixel might match the colour exactly.
        model.setData(model.index(row, 1), QStringLiteral("██████"));
        for (int column = 0; column < 7; ++column)
            model.setData(model.index(row, column), QStringList{"DQ"}, RunnerStateHighlightedRowDelegate::RunnerStatesRole);
    }
    QTableView view;
    view.setModel(&model);
    view.setItemDelegate(new RunnerStateHighlightedRowDelegate(&view));
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.resize(800, 200);
    view.show();
    view.selectRow(0);
    const QColor dq = CurrentTheme::theme().DQ_HL.text();
    const QImage image = view.viewport()->grab().toImage();
    // Looks for one pixel of exactly the wanted colour. The rectangles from `visualRect` are in
    // viewport coordinates and fit the image because it was grabbed from that same viewport.
    const auto has_colour_in = [&](const QRect &rect) {
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (image.pixelColor(x, y) == dq)
                    return true;
        return false;
    };
    QVERIFY(has_colour_in(view.visualRect(model.index(0, 1))));
    QVERIFY(!has_colour_in(view.visualRect(model.index(1, 1))));
}

// Paints three buttons twice, with a change to one row in between as happens in a live table, and
// compares the palettes that reached the style.
void TestDelegates::buttons_are_painted_with_one_palette_across_repaints()
{
    // The style caches an image of a button per palette key: a new key per paint grew that cache
    // at every repaint of a table whose rows change every second.
    ButtonPaletteStyle style;
    QStandardItemModel model(3, 1);
    QTableView view;
    // The view doesn't own its style, so `style` is declared before the view and outlives it.
    view.setStyle(&style);
    view.setModel(&model);
    view.setItemDelegateForColumn(0, new ButtonDelegate(QStringLiteral("Entfernen"), &view));
    view.show();
    view.viewport()->grab();
    model.setData(model.index(1, 0), QStringLiteral("neu"));
    view.viewport()->grab();
    // Two grabs of three rows make six buttons; showing the view may add more. The check also
    // keeps the loop below from passing on an empty list.
    QCOMPARE_GE(style.palettes.size(), 6);
    for (const QPalette &palette : std::as_const(style.palettes)) {
        // Two palettes with equal colours still have different keys if they were built separately,
        // so comparing colours would not show the growth. The colours are checked as well, because
        // one shared palette could still be the wrong one.
        QCOMPARE(palette.cacheKey(), style.palettes.first().cacheKey());
        QCOMPARE(palette.color(QPalette::Button), CurrentTheme::theme().RED);
        QCOMPARE(palette.color(QPalette::ButtonText), QColor(Qt::white));
    }
}

// The rows cover the alignments, bold type, an empty text and a club name too long for either
// column. That name appears once without word wrap, where it is shortened, and once with it, where
// it breaks into lines.
void TestDelegates::cached_text_paints_as_the_style_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("wrap");
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    const QString long_club = QStringLiteral("Skiclub Oberhollenzer-Wallnöfer Garmisch-Partenkirchen");
    QTest::newRow("links") << "Öttl, Moritz" << left << false << true;
    QTest::newRow("rechts fett") << "1:06,72" << int(Qt::AlignRight | Qt::AlignVCenter) << true << true;
    QTest::newRow("mittig") << "DQ" << int(Qt::AlignCenter) << false << false;
    QTest::newRow("gekürzt") << long_club << left << false << false;
    QTest::newRow("umbrochen") << long_club << left << false << true;
    QTest::newRow("leer") << "" << left << false << true;
}

// A cell painted from its kept layout looks as the style paints it: text, place, colours,
// background, shortening and the selected row.
void TestDelegates::cached_text_paints_as_the_style()
{
    QFETCH(QString, text);
    QFETCH(int, alignment);
    QFETCH(bool, bold);
    QFETCH(bool, wrap);
    QStandardItemModel model(2, 2);
    // Column 0 uses the default colours while column 1 brings its own text and background colours,
    // so one picture covers both cases.
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            auto *item = new QStandardItem(text);
            item->setTextAlignment(Qt::Alignment(alignment));
            QFont font;
            font.setBold(bold);
            item->setFont(font);
            if (column == 1) {
                item->setForeground(QColor(Qt::darkRed));
                item->setBackground(QColor(255, 240, 200));
            }
            model.setItem(row, column, item);
        }
    }
    // Each call builds a new view with the same model, sizes and selection, so only the delegate
    // can make two pictures differ. Row 1 is selected and row 0 is not, which puts both looks into
    // every picture. The view only borrows the delegate, which can therefore be used again.
    const auto picture = [&model, wrap](QStyledItemDelegate &delegate) {
        QTableView view;
        view.setWordWrap(wrap);
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.setColumnWidth(0, 160);
        view.setColumnWidth(1, 90);
        view.resize(300, 120);
        view.show();
        view.selectRow(1);
        // A window that never appears gives a null image, which the check on the reference picture
        // below turns into a failure.
        if (!QTest::qWaitForWindowExposed(&view))
            return QImage();
        return view.viewport()->grab().toImage();
    };
    // The plain Qt delegate provides the reference picture.
    QStyledItemDelegate plain;
    const QImage style = picture(plain);
    QVERIFY(!style.isNull());
    bool red_text = false;
    // The x range 160 to 249 is column 1: it starts after the 160 pixels of column 0 and is 90
    // wide. Dark red must appear there when there is text, which shows that the reference picture
    // really contains the text and two blank pictures can't pass as equal.
    for (int y = 0; y < style.height(); ++y)
        for (int x = 160; x < 250; ++x)
            red_text = red_text || style.pixelColor(x, y) == QColor(Qt::darkRed);
    QCOMPARE(red_text, !text.isEmpty());
    // One delegate serves both pictures. The first is painted while it has no layouts yet, the
    // second when it can use those it kept.
    CachedTextDelegate cached;
    QCOMPARE(picture(cached), style);
    // Painted again from the kept layouts.
    QCOMPARE(picture(cached), style);
}

KOVRA_TEST_MAIN(TestDelegates)
#include "tst_delegates.moc"
