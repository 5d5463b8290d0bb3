/*
 * Checks the SQL table models against a small database rebuilt for each test: what they show, what
 * they let through to the tables, and how they colour rows. Models are made either directly from a
 * table info or by get_table_model, which picks a special class for some views; after select() the
 * tests read cells by index and role. Edits run with OnFieldChange, so setData writes at once, and
 * signal spies tell whether the write was reported as submitted or as an error. Column numbers
 * come mostly from the table info by name, and stored values are compared through separate
 * queries.
 */
#include "core/constants.h"
#include "database/table_catalogue.h"
#include "database/table_definitions_base.h"
#include "database/table_definitions_timing.h"
#include "database/table_definitions_views.h"
#include "models/q_sql_table_models.h"
#include "ui/delegates.h"
#include "ui/palettes.h"

#include "support/testdb.h"
#include "support/testmain.h"

#include <QBrush>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <functional>

// One event with one race and two starters (start numbers 7 and 12), one time each in run 1.
class TestSqlTableModels : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDb> db;

    // A refused statement fails the test with its SQL and the driver's message, which points to
    // the faulty setup row.
    static void exec(const QString &sql)
    {
        QSqlQuery query;
        QVERIFY2(query.exec(sql), qPrintable(sql + ": " + query.lastError().text()));
    }

private Q_SLOTS:
    void init()
    {
        db = std::make_unique<TestDb>();
        db->open_default_connection();
        exec("INSERT INTO veranstaltungen (id, bezeichnung, bezeichnung_kurz, datum_von, datum_bis) "
             "VALUES (1, 'Vereinsmeisterschaft Musterdorf', 'VM', '2026-01-10', '2026-01-10')");
        exec("INSERT INTO wettkaempfe (id, veranstaltungs_id, name, disziplin, laeufe) VALUES (1, 1, 'Slalom', 'SL', 2)");
        exec("INSERT INTO wettkaempfer (id, veranstaltungs_id, name, vorname, geschlecht, jahrgang, verein) VALUES "
             "(1, 1, 'Muster', 'Max', 'm', 2012, 'Skiclub Musterdorf mit langem Namen'),"
             "(2, 1, 'Probe', 'Paula', 'w', 2013, 'SC Beispiel')");
        exec("INSERT INTO starter (id, wettkampf_id, wettkaempfer_id, startnummer) VALUES (1, 1, 1, 7), (2, 1, 2, 12)");
        // The stamps of time 1 differ by 13345600 - 1000000 = 12345600, which the zeit column
        // gives as 123456 and the results show as 20:34,56. Time 2 has two zero stamps and the
        // state NaS.
        exec("INSERT INTO zeiten (id, starter_id, wettkampf_id, lauf_nr, zeitstempel_start, zeitstempel_ziel, gueltig) "
             "VALUES (1, 1, 1, 1, 1000000, 13345600, 'OK'), (2, 2, 1, 1, 0, 0, 'NaS')");
    }

    void cleanup()
    {
        db.reset();
    }

    void columnsFollowTheCatalogue_data()
    {
        QTest::addColumn<QString>("table");
        // The cases come from the catalogue itself, so a table added there is covered without a
        // change here.
        for (const CatalogueEntry &entry : table_catalogue())
            QTest::newRow(qPrintable(entry.table_name)) << entry.table_name;
    }

    void columnsFollowTheCatalogue()
    {
        QFETCH(QString, table);
        for (bool relational : {false, true}) {
            std::unique_ptr<AbstractTableInfo> info = make_table_info(table);
            // The names must be taken before the info moves into the model, and each pass needs a
            // new info because the last one was moved away. Only the chosen branch of the
            // conditional below runs, so the info is moved once.
            const QStringList names = info->real_column_names();
            std::unique_ptr<QSqlTableModel> model(relational ? get_table_model(std::move(info))
                                                             : new KovraSqlTableModel(std::move(info)));
            QVERIFY2(model->select(), qPrintable(model->lastError().text()));
            // One column more or less than the info lists would shift the numbers by which the
            // other tests, and the edits, address their columns.
            QCOMPARE(model->columnCount(), names.size());
        }
    }

    void timesAndFlags()
    {
        KovraSqlTableModel results(std::make_unique<TableVErgebnisliste>());
        QVERIFY(results.select());
        const int zeit1 = results.table_info->get_column_number("zeit_1");
        const int sn = results.table_info->get_column_number("startnummer");
        QStringList shown;
        for (int row = 0; row < results.rowCount(); ++row)
            shown << results.index(row, sn).data().toString() + "=" + results.index(row, zeit1).data().toString();
        // No sort is set on the model, so the texts are sorted here; as text, "12" comes before
        // "7".
        shown.sort();
        QCOMPARE(shown, QStringList({"12=0:00,00", "7=20:34,56"}));

        KovraSqlTableModel zeiten(std::make_unique<TableZeiten>());
        QVERIFY(zeiten.select());
        const int zeit = zeiten.table_info->get_column_number("zeit");
        // The table model gives the bare number of hundredths of a second: 123456 is 1234.56
        // seconds, or 20 minutes and 34.56 seconds.
        QCOMPARE(zeiten.index(0, zeit).data().toInt(), 123456);
        // zeit follows from the two stamps, so it cannot be edited, while the state beside it can.
        QVERIFY(!(zeiten.flags(zeiten.index(0, zeit)) & Qt::ItemIsEditable));
        QVERIFY(zeiten.flags(zeiten.index(0, zeiten.table_info->get_column_number("gueltig"))) & Qt::ItemIsEditable);
    }

    // A page sorts its table each time it is shown; as long as nothing changed that reads nothing.
    void sortingInTheOrderItStandsReadsOnlyAfterAChange()
    {
        KovraSqlTableModel results(std::make_unique<TableVErgebnisliste>());
        const int sn = results.table_info->get_column_number("startnummer");
        // setSort only notes the order and select() does the reading. The spy is made after both,
        // so this first read is not counted.
        results.setSort(sn, Qt::DescendingOrder);
        QVERIFY(results.select());
        QSignalSpy resets(&results, &QAbstractItemModel::modelReset);
        results.sort(sn, Qt::DescendingOrder);
        QCOMPARE(resets.count(), 0);
        // A new direction has to read again: one reset, and the lowest bib, 7, moves to the top.
        results.sort(sn, Qt::AscendingOrder);
        QCOMPARE(resets.count(), 1);
        QCOMPARE(results.index(0, sn).data().toInt(), 7);
        results.sort(sn, Qt::AscendingOrder);
        QCOMPARE(resets.count(), 1);
        // Written past the model by a query of its own. The order asked for next is the one that
        // stands, yet the model must notice the change and read again, so bib 12, now 3, comes
        // first.
        exec("UPDATE starter SET startnummer = 3 WHERE id = 2");
        results.sort(sn, Qt::AscendingOrder);
        QCOMPARE(resets.count(), 2);
        QCOMPARE(results.index(0, sn).data().toInt(), 3);
    }

    void editAfterGeneratedColumnWritesTheRightColumn()
    {
        KovraSqlTableModel zeiten(std::make_unique<TableZeiten>());
        zeiten.setEditStrategy(QSqlTableModel::OnFieldChange);
        QVERIFY(zeiten.select());
        QSignalSpy submitted(&zeiten, &KovraSqlTableModel::submitted);
        const int kommentar = zeiten.table_info->get_column_number("kommentar");
        // kommentar lies behind a generated column, which cannot be written. If the model's column
        // numbers slipped there, the text would go to another field.
        QVERIFY(zeiten.setData(zeiten.index(0, kommentar), "Tor 12 verpasst"));
        QVERIFY(zeiten.submit());
        // setData and the explicit submit() together must report a single write.
        QCOMPARE(submitted.count(), 1);
        QCOMPARE(db->value("SELECT kommentar FROM zeiten WHERE id = 1").toString(), QStringLiteral("Tor 12 verpasst"));
        // Still NULL, so the text did not land in this column instead.
        QCOMPARE(db->value("SELECT geraete_datum_ziel FROM zeiten WHERE id = 1"), QVariant());
        QCOMPARE(zeiten.index(0, kommentar).data().toString(), QStringLiteral("Tor 12 verpasst"));
    }

    void refusedEditReloadsAndReportsOnce()
    {
        KovraSqlTableModel zeiten(std::make_unique<TableZeiten>());
        zeiten.setEditStrategy(QSqlTableModel::OnFieldChange);
        QVERIFY(zeiten.select());
        QSignalSpy submitted(&zeiten, &KovraSqlTableModel::submitted);
        QSignalSpy errors(&zeiten, &KovraSqlTableModel::error);
        const int gueltig = zeiten.table_info->get_column_number("gueltig");
        // The state must exist in the table it refers to, so "XX" breaks a foreign key. The
        // driver's wording goes to the log, while the error signal carries a text for the user.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("FOREIGN KEY"));
        QVERIFY(!zeiten.setData(zeiten.index(0, gueltig), "XX"));
        QCOMPARE(errors.count(), 1);
        const QString text = errors.first().first().toString();
        QCOMPARE(text, "Die Eingabe konnte nicht gespeichert werden.\nDer Eintrag verweist auf einen Eintrag, den es "
                       "nicht gibt, oder wird von anderen Einträgen noch verwendet.");
        QCOMPARE(submitted.count(), 0);
        // The refused value must not linger in the cell: the model shows the stored state again.
        QCOMPARE(zeiten.index(0, gueltig).data().toString(), QStringLiteral("OK"));
        QCOMPARE(db->value("SELECT gueltig FROM zeiten WHERE id = 1").toString(), QStringLiteral("OK"));
    }

    // The row changed or vanished after the view read it: nothing is written, so the edit must
    // not look saved.
    void editOfAChangedRowIsRefused_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("change");
        QTest::newRow("row deleted") << "zeiten" << true << "kommentar" << "DELETE FROM zeiten WHERE id = 1";
        QTest::newRow("row deleted, relational") << "zeiten" << false << "kommentar" << "DELETE FROM zeiten WHERE id = 1";
        // Here the row remains but its time moves from 123456 to 123457 hundredths. The view is
        // read with the old result, so the row no longer matches what the model looks for when it
        // writes.
        QTest::newRow("result key changed by a new time")
            << "v_ergebnisliste" << false << "kommentar_1" << "UPDATE zeiten SET zeitstempel_ziel = 13345700 WHERE id = 1";
    }

    void editOfAChangedRowIsRefused()
    {
        QFETCH(QString, table);
        QFETCH(bool, plain);
        QFETCH(QString, column);
        QFETCH(QString, change);
        std::unique_ptr<AbstractTableInfo> info = make_table_info(table);
        // Read before the info is moved into the model, since info is empty afterwards.
        const int edited = info->get_column_number(column);
        std::unique_ptr<QSqlTableModel> model(plain ? new KovraSqlTableModel(std::move(info))
                                                    : get_table_model(std::move(info)));
        model->setEditStrategy(QSqlTableModel::OnFieldChange);
        QVERIFY(model->select());
        // The pointer is of type QSqlTableModel, which does not declare these signals; the string
        // form finds them by name in the class the object really has.
        QSignalSpy errors(model.get(), SIGNAL(error(QString)));
        QSignalSpy submitted(model.get(), SIGNAL(submitted()));
        int row = 0;
        // Finds the row with 1 in its first column. Such a row has to exist, as the loop ends only
        // on a match.
        while (model->index(row, 0).data().toInt() != 1)
            ++row;
        exec(change);

        // An UPDATE that matches no row is no error to the database, so the model has to detect it
        // and raise this warning itself.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("geändert oder gelöscht"));
        QVERIFY(!model->setData(model->index(row, edited), "Tor verpasst"));
        QCOMPARE(errors.count(), 1);
        QVERIFY2(errors.first().first().toString().startsWith("Die Eingabe konnte nicht gespeichert werden"),
                 qPrintable(errors.first().first().toString()));
        QCOMPARE(submitted.count(), 0);
        // Neither comment was set before, so a count above zero would mean that the text reached
        // some row after all.
        QCOMPARE(db->value("SELECT count(*) FROM zeiten WHERE kommentar IS NOT NULL").toInt(), 0);
        // Reloaded: the view shows what is stored.
        for (int r = 0; r < model->rowCount(); ++r)
            QVERIFY(model->index(r, edited).data().toString().isEmpty());
        // After a deletion this is one row, so the vanished one must be gone from the model too.
        QCOMPARE(model->rowCount(), db->value("SELECT count(*) FROM " + table).toInt());
    }

    void startPositionThroughStartListView()
    {
        std::unique_ptr<QSqlTableModel> model(get_table_model(std::make_unique<TableVStartliste>()));
        // get_table_model returns the base type; the cast confirms that this view gets its own
        // class, which the edit below relies on.
        auto *startliste = qobject_cast<VStartlisteTableModel *>(model.get());
        QVERIFY(startliste);
        startliste->setEditStrategy(QSqlTableModel::OnFieldChange);
        QVERIFY(startliste->select());
        const int sp2 = startliste->table_info->get_column_number("startposition_2");
        int row = 0;
        while (startliste->index(row, 0).data().toInt() != 2)
            ++row;
        // The view has no table row to update yet, as startreihenfolge is empty. Setting position
        // 3 in the startposition_2 column must create the row for starter 2 and run 2, and no
        // other.
        QVERIFY(startliste->setData(startliste->index(row, sp2), 3));
        QCOMPARE(db->value("SELECT startposition FROM startreihenfolge WHERE starter_id = 2 AND lauf = 2").toInt(), 3);
        QCOMPARE(db->value("SELECT count(*) FROM startreihenfolge").toInt(), 1);
    }

    void shorteningWithTooltip()
    {
        KovraSqlTableModel startliste(std::make_unique<TableVStartliste>(true));
        QVERIFY(startliste.select());
        const int verein = startliste.table_info->get_column_number("verein");
        QModelIndex longName;
        QModelIndex shortName;
        for (int row = 0; row < startliste.rowCount(); ++row) {
            // The user role keeps the full text, which is how the long and the short club name are
            // told apart whatever the row order.
            const QModelIndex index = startliste.index(row, verein);
            (index.data(Qt::UserRole).toString().size() > 20 ? longName : shortName) = index;
        }
        // The full name has 35 characters. The cut keeps 19, up to and including the space after
        // the second word, and the ellipsis makes 20.
        QCOMPARE(longName.data().toString(), QStringLiteral("Skiclub Musterdorf …"));
        QCOMPARE(longName.data().toString().size(), 20);
        QCOMPARE(longName.data(Qt::ToolTipRole).toString(), QStringLiteral("Skiclub Musterdorf mit langem Namen"));
        QCOMPARE(shortName.data().toString(), QStringLiteral("SC Beispiel"));
        // A text that fits gets no tooltip, since it would only repeat the cell.
        QVERIFY(!shortName.data(Qt::ToolTipRole).isValid());
    }

    void runnerStateColours()
    {
        KovraSqlTableModel zeiten(std::make_unique<TableZeiten>());
        QVERIFY(zeiten.select());
        QVERIFY(!zeiten.index(0, 0).data(Qt::BackgroundRole).isValid());
        QSignalSpy changed(&zeiten, &QAbstractItemModel::dataChanged);
        zeiten.set_ids_to_color({1}, Kovra::RunnerState::OK);
        // Id 1 is now in both lists, and both rows repaint because both gained a state. With the
        // call before, that makes three signals.
        zeiten.set_ids_to_color({1, 2}, Kovra::RunnerState::NAS);
        // Only the rows whose lists changed repaint, each across all its cells.
        QList<int> announced;
        for (const QList<QVariant> &arguments : std::as_const(changed)) {
            const auto first = arguments.at(0).value<QModelIndex>();
            const auto last = arguments.at(1).value<QModelIndex>();
            QCOMPARE(last.row(), first.row());
            QCOMPARE(last.column() - first.column() + 1, zeiten.columnCount());
            announced << first.row();
        }
        // The first entry comes from the first call and stays in place. The second call may
        // announce its two rows in either order, so only those are sorted.
        std::sort(announced.begin() + 1, announced.end());
        QCOMPARE(announced, (QList<int>{0, 0, 1}));
        // The same list again changes nothing, so the count stays at 3.
        zeiten.set_ids_to_color({1, 2}, Kovra::RunnerState::NAS);
        QCOMPARE(changed.count(), 3);
        QCOMPARE(zeiten.ids_to_color.ids("NaS"), QList<int>({1, 2}));
        const KovraThemeAbstract &theme = CurrentTheme::theme();
        // Row 0 is listed as OK and as NaS; OK was set first and gives the colour.
        QCOMPARE(zeiten.index(0, 3).data(Qt::BackgroundRole).value<QBrush>().color(), theme.OK.background());
        QCOMPARE(zeiten.index(1, 3).data(Qt::BackgroundRole).value<QBrush>().color(), theme.NaS.background());
        QCOMPARE(zeiten.index(1, 3).data(Qt::ForegroundRole).value<QBrush>().color(), theme.NaS.text());
        // A new list keeps the state's place: OK still wins for row 1.
        zeiten.set_ids_to_color({1}, Kovra::RunnerState::OK);
        QCOMPARE(zeiten.index(0, 3).data(Qt::BackgroundRole).value<QBrush>().color(), theme.OK.background());
        QCOMPARE(zeiten.index(0, 3).data(RunnerStateHighlightedRowDelegate::RunnerStatesRole).toStringList(),
                 (QStringList{"OK", "NaS"}));
        // A change by a few ids repaints their rows alone; ids listed already or not at all change nothing.
        changed.clear();
        // The second argument adds ids and the third removes them. OK goes from {1} to {2}, and 3
        // was never listed, so exactly two rows repaint.
        zeiten.change_ids_to_color(Kovra::RunnerState::OK, {2}, {1, 3});
        QCOMPARE(zeiten.ids_to_color.ids("OK"), QList<int>{2});
        QCOMPARE(changed.count(), 2);
        zeiten.change_ids_to_color(Kovra::RunnerState::OK, {2}, {1});
        QCOMPARE(changed.count(), 2);
        // With OK removed, the NaS entry that it covered is the one left for row 0.
        QCOMPARE(zeiten.index(0, 3).data(RunnerStateHighlightedRowDelegate::RunnerStatesRole).toStringList(),
                 QStringList{"NaS"});
    }

    void multipleColoursOnlyListedTimeCells()
    {
        KovraSqlTableModel results(std::make_unique<TableVErgebnisliste>());
        QVERIFY(results.select());
        const int sn = results.table_info->get_column_number("startnummer");
        const int zeit1 = results.table_info->get_column_number("zeit_1");
        // The key is the start number, not an id: 7 is the bib of starter 1. The start number
        // column is listed as well, to show that only time cells take this colour.
        results.set_ids_to_color({{7, {zeit1, sn}}});
        int row = 0;
        while (results.index(row, sn).data().toInt() != 7)
            ++row;
        QCOMPARE(results.index(row, zeit1).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 0, 255));
        QVERIFY(!results.index(row, sn).data(Qt::BackgroundRole).isValid());
        QVERIFY(!results.index(row, zeit1).data(Qt::ForegroundRole).isValid());
    }

    void resultsModelRefusesTimeColumns()
    {
        std::unique_ptr<QSqlTableModel> model(get_table_model(std::make_unique<TableVErgebnisliste>()));
        QVERIFY(qobject_cast<VResultsTableModel *>(model.get()));
        model->setEditStrategy(QSqlTableModel::OnFieldChange);
        QVERIFY(model->select());
        // Must be registered before setData, which logs the refusal of column 11.
        QTest::ignoreMessage(QtCriticalMsg, "invalid column index 11 for update of v_ergebnisliste requested");
        QVERIFY(!model->setData(model->index(0, 11), 1));
        // Column 13 is tried with the display role, which must not write either.
        QVERIFY(!model->setData(model->index(0, 13), "x", Qt::DisplayRole));
        // Still the two times from the setup, so neither attempt created a time.
        QCOMPARE(db->value("SELECT count(*) FROM zeiten").toInt(), 2);
    }

    void notAtStartInStartList()
    {
        KovraSqlTableModel startliste(std::make_unique<TableVStartliste>());
        QVERIFY(startliste.select());
        // Starter 2 has a NaS time in run 1, so that id alone is marked.
        startliste.set_startlist_not_at_start(1, 1);
        QCOMPARE(startliste.ids_to_color.ids(Kovra::RunnerState::NAS), QList<int>({2}));
        // Run 2 without a run-2 start order: run 1's "NaS" does not carry over.
        startliste.set_startlist_not_at_start(1, 2);
        QCOMPARE(startliste.ids_to_color.ids(Kovra::RunnerState::NAS), QList<int>());
        // With a run-2 start order, starter 1 has no run-2 place; queued runners stay uncoloured.
        exec("INSERT INTO startreihenfolge (starter_id, lauf, startposition) VALUES (2, 2, 1)");
        // The model holds the rows of its last select(), so the new start order has to be loaded
        // before the marks are worked out.
        QVERIFY(startliste.select());
        startliste.set_startlist_not_at_start(1, 2);
        QCOMPARE(startliste.ids_to_color.ids(Kovra::RunnerState::NAS), QList<int>({1}));
        // Starter 1 still has no place in run 2, but being listed as READY keeps it from being
        // marked.
        startliste.set_ids_to_color({1}, Kovra::RunnerState::READY);
        startliste.set_startlist_not_at_start(1, 2);
        QCOMPARE(startliste.ids_to_color.ids(Kovra::RunnerState::NAS), QList<int>());
        // Run 3 goes by its own start order and its own "NaS": starter 2 has no run-3 place.
        exec("UPDATE wettkaempfe SET laeufe = 3 WHERE id = 1");
        exec("INSERT INTO startreihenfolge (starter_id, lauf, startposition) VALUES (1, 3, 1)");
        QVERIFY(startliste.select());
        startliste.set_startlist_not_at_start(1, 3);
        QCOMPARE(startliste.ids_to_color.ids(Kovra::RunnerState::NAS), QList<int>({2}));
        exec("INSERT INTO zeiten (starter_id, wettkampf_id, lauf_nr, zeitstempel_start, gueltig) VALUES (1, 1, 3, 0, 'NaS')");
        // Starter 1 now counts through its NaS time, even though it has a run 3 place and was
        // listed as READY before; starter 2 still counts for lacking a place. The model is not
        // selected again first, so the new time is found without a reload.
        startliste.set_startlist_not_at_start(1, 3);
        QCOMPARE(startliste.ids_to_color.ids(Kovra::RunnerState::NAS), QList<int>({1, 2}));
    }
};

KOVRA_TEST_MAIN(TestSqlTableModels)
#include "tst_sql_table_models.moc"
