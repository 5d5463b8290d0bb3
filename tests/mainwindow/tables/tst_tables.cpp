/*
 * Adds, deletes and displays rows through the main window's table services, on a database made
 * anew for each case. A case calls make(), binds a table definition to a view and then starts the
 * action; record dialogs end up in `on_dialog`, while message boxes are answered and recorded by
 * `prompts`, so nothing waits for a user. Results are mostly read back by SQL, past the model, to
 * prove what was stored. The memory case needs no window and works on a bare view.
 */
#include "core/app_context.h"
#include "core/config.h"
#include "core/ping_probe.h"
#include "database/table_definitions_base.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/table_services.h"
#include "ui/add_record_dialog.h"
#include "ui/form/mainwindow_form.h"

#include "support/testseams.h"
#include "support/testdb.h"
#include "support/testmaincontext.h"

#include <QAbstractTableModel>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QTableView>

namespace {

// Rows without contents: all the memory a view spends on them is its own.
class BlankRows : public QAbstractTableModel
{
public:
    explicit BlankRows(int rows) : m_rows(rows) {}
    // A table has no child rows, so a valid parent gets 0; only the root reports the rows.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex &, int) const override { return {}; }

private:
    int m_rows;
};

} // namespace

// The real main window on a fresh test database; dialogs are answered by `on_dialog`.
class TestTables : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDb> db;
    KovraConfig config;
    // Shared with the window's seams, so a case can queue answers and read the recorded boxes
    // while the window uses the same object.
    std::shared_ptr<ScriptedPrompts> prompts;
    // Has to be set before an action opens a dialog, since calling an empty function throws. It is
    // not reset between cases, so each case that opens one sets its own.
    std::function<int(QDialog &)> on_dialog;
    std::unique_ptr<MainWindow> window;

    MainWindow &make()
    {
        config.read_defaults(VelmorAppContext::get_resource(QStringLiteral("kovra.ini")));
        // Only the file name goes here; the folder is passed to the window separately.
        config.set("Kovra", "db_name", QFileInfo(db->path()).fileName());
        WindowSeams seams = test_seams(prompts);
        // Looks up `on_dialog` when a dialog runs, not now, so a case may set it after make().
        seams.run_dialog = [this](QDialog &dialog) { return on_dialog(dialog); };
        window = std::make_unique<MainWindow>(config, kovra_test_context(), db->folder(), db->folder(), seams);
        return *window;
    }

private Q_SLOTS:
    void init()
    {
        db = std::make_unique<TestDb>();
        // Event 1 is the parent of the races in the cases below, and its name is the one the
        // duplicate case enters again.
        db->query("INSERT INTO veranstaltungen (id, bezeichnung, bezeichnung_kurz, datum_von, datum_bis) "
                  "VALUES (1, 'Vereinsmeisterschaft', 'VM', '2026-01-10', '2026-01-10')");
        prompts = std::make_shared<ScriptedPrompts>();
    }

    void cleanup()
    {
        // The order matters: the window lets go of the connection, then the connection is removed,
        // and only then does the database go.
        window.reset();
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
        db.reset();
    }

    void addRaceWithRequiredFieldsOnly()
    {
        MainWindow &w = make();
        QTableView *view = w.form().tableViewWkvWettkaempfe;
        // The definition is handed over for good; the returned model is the one the view shows, so
        // its row count follows the action.
        QSqlTableModel *model = w.tables().show_table_contents(std::make_unique<TableWettkaempfe>(), view);
        QCOMPARE(model->rowCount(), 0);
        on_dialog = [](QDialog &dialog) {
            // The cast is unchecked and relies on database_add_record() running this kind of
            // dialog.
            auto &add = static_cast<AddRecordDialog &>(dialog);
            for (const auto &[name, editor] : add.inputs) {
                // Other kinds of editors, and line edits not named here, keep what the dialog gave
                // them; that is the point of the case.
                if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
                    if (name == "veranstaltungs_id")
                        edit->setText("1");
                    else if (name == "name")
                        edit->setText("Slalom");
                    else if (name == "modus")
                        edit->setText("2");
                }
            }
            return int(QDialog::Accepted);
        };
        w.tables().database_add_record(view);
        // The new row has to appear in the model already bound, without showing the table again.
        QCOMPARE(model->rowCount(), 1);
        const QList<QVariantList> rows = db->query("SELECT laeufe, modus, modus_wertung, disziplin FROM wettkaempfe");
        QCOMPARE(rows.size(), 1);
        // The number of runs was not typed in, so 1 is a default, as is the 0 of `modus_wertung`
        // below; `modus` keeps the entered 2.
        QCOMPARE(rows.first().value(0).toInt(), 1);
        QCOMPARE(rows.first().value(1).toInt(), 2);
        QCOMPARE(rows.first().value(2).toInt(), 0);
        // A field left empty has to be stored as NULL, not as an empty text.
        QVERIFY(rows.first().value(3).isNull());
        QVERIFY(prompts->boxes.isEmpty());
    }

    void duplicateRowGetsItsOwnSentence()
    {
        MainWindow &w = make();
        QTableView *view = w.form().tableViewWkvVeranstaltungen;
        w.tables().show_table_contents(std::make_unique<TableVeranstaltungen>(), view);
        on_dialog = [](QDialog &dialog) {
            // Only the name is filled in, and it equals that of the event from init(), which is
            // enough to break the unique rule.
            for (const auto &[name, editor] : static_cast<AddRecordDialog &>(dialog).inputs)
                if (auto *edit = qobject_cast<QLineEdit *>(editor); edit && name == "bezeichnung")
                    edit->setText("Vereinsmeisterschaft");
            return int(QDialog::Accepted);
        };
        w.tables().database_add_record(view);
        QCOMPARE(prompts->boxes.size(), 1);
        // Compares only the beginning, so further text may follow the sentence.
        QVERIFY2(prompts->boxes.first().text.startsWith("Es existiert bereits eine Zeile mit dieser eindeutigen "
                                                         "Eigenschaft:\nDiese Veranstaltung ist bereits eingetragen."),
                 qPrintable(prompts->boxes.first().text));
    }

    void cancelledDialogChangesNothing()
    {
        MainWindow &w = make();
        QTableView *view = w.form().tableViewWkvWettkaempfe;
        w.tables().show_table_contents(std::make_unique<TableWettkaempfe>(), view);
        // The dialog is closed without filling in anything, so an inserted row could only come
        // from ignoring the result.
        on_dialog = [](QDialog &) { return int(QDialog::Rejected); };
        w.tables().database_add_record(view);
        QCOMPARE(db->value("SELECT count(*) FROM wettkaempfe").toInt(), 0);
    }

    void deleteConfirmations_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        // The three forms of the question: one row by name, a few as a list, many as a mere
        // number. Where the list gives way to the number is not pinned down, only that it lies
        // above 3 and at or below 11.
        QTest::newRow("one") << 1 << "Soll Wettkampf \"Rennen 1\" gelöscht werden?";
        QTest::newRow("three") << 3 << "Sollen die folgenden 3 Zeilen gelöscht werden?\nRennen 1\nRennen 2\nRennen 3";
        QTest::newRow("eleven") << 11 << "Sollen die 11 markierten Zeilen gelöscht werden?";
    }

    void deleteConfirmations()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        // There are 11 races for each data row, so 10, 8 and 0 have to be left at the end.
        for (int i = 1; i <= 11; ++i)
            db->query("INSERT INTO wettkaempfe (veranstaltungs_id, name) VALUES (1, :name)",
                      {{":name", QStringLiteral("Rennen %1").arg(i)}});
        MainWindow &w = make();
        QTableView *view = w.form().tableViewWkvWettkaempfe;
        QSqlTableModel *model = w.tables().show_table_contents(std::make_unique<TableWettkaempfe>(), view);
        // Fixes the order the expected texts rely on. Sorted by name, "Rennen 10" would follow
        // "Rennen 1" and the list of three would be wrong.
        model->sort(0, Qt::AscendingOrder);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Select without Clear adds each row to those already marked, and Rows widens the single
        // index to the whole row.
        for (int row = 0; row < count; ++row)
            view->selectionModel()->select(model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Queued beforehand, because the question is asked inside the next call.
        prompts->answer(QMessageBox::Ok);
        w.tables().delete_record(view, "Wettkampf", "name");
        QCOMPARE(prompts->boxes.size(), 1);
        QCOMPARE(prompts->boxes.first().title, QStringLiteral("Wettkampf löschen?"));
        QCOMPARE(prompts->boxes.first().text, text);
        // A hasty Enter must not delete anything, so Cancel is the default.
        QCOMPARE(prompts->boxes.first().default_button, QMessageBox::Cancel);
        QCOMPARE(db->value("SELECT count(*) FROM wettkaempfe").toInt(), 11 - count);
    }

    void deleteWithoutSelection()
    {
        MainWindow &w = make();
        QTableView *view = w.form().tableViewWkvWettkaempfe;
        w.tables().show_table_contents(std::make_unique<TableWettkaempfe>(), view);
        w.tables().delete_record(view, "Wettkampf", "name");
        // Exactly one box means that the hint came instead of the question, not in addition to it.
        QCOMPARE(prompts->boxes.size(), 1);
        QCOMPARE(prompts->boxes.first().text, QStringLiteral("Es wurden keine Zeilen zum Löschen markiert"));
    }

    // A big table's page that is left gives its rows' memory back, the view's headers included.
    void anEmptiedViewKeepsNoRoomForItsRows()
    {
        QTableView view;
        // Set before the model comes, so the checks below can tell whether emptying the view keeps
        // the header hidden and its rows 40 px high.
        view.verticalHeader()->setVisible(false);
        view.verticalHeader()->setDefaultSectionSize(40);
        // Taken before the model is set; both later readings are differences from this value.
        const qint64 before = PingProbe::heap_in_use();
        TableServices::set_model(&view, new BlankRows(200000));
        const qint64 filled = PingProbe::heap_in_use() - before;
        // Makes sure the measurement sees the rows at all, at more than 5 bytes for each of the
        // 200000. Without it the next check could pass on noise.
        QVERIFY(filled > 1000000);
        TableServices::clear_model(&view);
        // Less than a quarter may remain: of 4000000 bytes filled, fewer than 1000000.
        QVERIFY2(PingProbe::heap_in_use() - before < filled / 4,
                 qPrintable(QStringLiteral("%1 of %2 bytes kept").arg(PingProbe::heap_in_use() - before).arg(filled)));
        QVERIFY(view.verticalHeader()->isHidden());
        QCOMPARE(view.verticalHeader()->defaultSectionSize(), 40);
        // The emptied view has to be usable again, with a header that counts the new model's rows.
        TableServices::set_model(&view, new BlankRows(5));
        QCOMPARE(view.verticalHeader()->count(), 5);
    }

    void labelsAndHiddenColumns()
    {
        MainWindow &w = make();
        QTableView *view = w.form().tableViewWkvWettkaempfe;
        // A second definition to compare with, as the other one is given away to the table
        // services.
        TableWettkaempfe info;
        QSqlTableModel *model = w.tables().show_table_contents(std::make_unique<TableWettkaempfe>(), view);
        // The same index is used for the definition, the model and the view, so the three have to
        // agree on the column order, hidden columns included.
        for (int i = 0; i < info.real_column_names().size(); ++i) {
            QCOMPARE(model->headerData(i, Qt::Horizontal).toString(), info.column(i).display_name);
            QCOMPARE(view->isColumnHidden(i), info.column(i).hidden);
        }
    }
};

KOVRA_TEST_MAIN_WITH_CONTEXT(TestTables)
#include "tst_tables.moc"
