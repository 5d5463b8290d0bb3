/*
 * Exercises the in-memory table models through Qt's model interface: a placeholder model, one over
 * a data frame and one over lists of key-value records. Each test builds its own models, sets
 * options on them where needed and reads cells back by index and role. For the record model this
 * covers column names and styling, replacing rows by key while signals are counted, and looking up
 * starters for the bibs in its rows. That lookup needs a database, which the race fixture fills
 * first.
 */
#include "core/exceptions.h"
#include "database/database.h"
#include "models/q_custom_table_models.h"

#include "support/racefixture.h"
#include "support/testmain.h"

#include <QFont>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>

// Qt Test runs each private slot as a test; a slot whose name ends in _data fills the table for
// the test it is named after, which then runs once per row.
class TestCustomTableModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyModelShowsOneCell()
    {
        EmptyTableModel model;
        QTableView view;
        view.setModel(&model);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.columnCount(), 1);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("No Data"));
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString());
        QCOMPARE(model.headerData(0, Qt::Vertical).toString(), QString());
        // The text is for display alone; an invalid edit value keeps it from being taken for
        // stored data.
        QVERIFY(!model.index(0, 0).data(Qt::EditRole).isValid());
    }

    void pandasModelHeadersAndCells()
    {
        DataFrame frame({"c", "i", "m"});
        frame.append_row({"1", 7, 123456}, "a");
        // The invalid QVariant is a gap in the data, which the model must show as
        // DataFrame::missing_text and not as a blank cell.
        frame.append_row({"128", QVariant(), 234567}, "b");
        PandasModel model(frame);
        model.setHeaderData(1, Qt::Horizontal, "Index");
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("c"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Index"));
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("m"));
        QCOMPARE(model.headerData(1, Qt::Vertical).toString(), QStringLiteral("b"));
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("7"));
        QCOMPARE(model.index(1, 1).data().toString(), DataFrame::missing_text);
        QCOMPARE(model.index(1, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::AlignRight | Qt::AlignVCenter);
        QCOMPARE(model.dataframe().value(1, 0), QVariant("128"));
    }

    void customModelColumnsAndRoles()
    {
        // In the second record zeit is the second entry but must still land in column 2: cells are
        // found by key, not by position.
        QList<OrderedRecord> rows{OrderedRecord{{"n", "7"}, {"name", "Muster"}, {"zeit", "1:02,34"}},
                                  OrderedRecord{{"n", "12"}, {"zeit", "59,99"}}};
        CustomTableModel model(rows, 3, 1);
        model.column_names = {{"n", "StNr"}, {"name", "Name"}, {"zeit", "Zeit"}};
        model.left_aligned_columns = {"name"};
        model.center_aligned_columns = {"n"};
        model.bold_columns = {"zeit"};
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("Muster"));
        QVERIFY(!model.index(1, 1).data().isValid()); // the second record lacks "name"
        QCOMPARE(model.index(1, 2).data().toString(), QStringLiteral("59,99"));
        QCOMPARE(model.index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::Alignment(Qt::AlignCenter));
        QCOMPARE(model.index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignLeft | Qt::AlignVCenter);
        // zeit is in neither alignment list, so it falls back to right alignment.
        QCOMPARE(model.index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignRight | Qt::AlignVCenter);
        QVERIFY(model.index(0, 2).data(Qt::FontRole).value<QFont>().bold());
        QVERIFY(!model.index(0, 1).data(Qt::FontRole).isValid());
        QCOMPARE(model.get_column_number("zeit"), 2);
        QVERIFY_THROWS_EXCEPTION(KovraLogicException, model.get_column_number("fehlt"));
        QCOMPARE(CustomTableModel({}, 0, 0).columnCount(), 0);
    }

    // Rows matched by key: a row that stays keeps its place (and a persistent index on it), gone
    // ones are removed, new ones inserted, changed ones announced; the model is never empty on the
    // way, since its columns come from its rows.
    void updateRowsByKey_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("changed");
        QTest::newRow("same") << QStringList{"a=1", "b=1"} << QStringList{"a=1", "b=1"} << 0 << 0 << 0;
        // a goes, c changes its value from 1 to 2 and d is new, while b stays as it is: one of
        // each.
        QTest::newRow("first gone, one new") << QStringList{"a=1", "b=1", "c=1"} << QStringList{"b=1", "c=2", "d=1"}
                                             << 1 << 1 << 1;
        QTest::newRow("all replaced") << QStringList{"a=1"} << QStringList{"b=1", "c=1"} << 1 << 2 << 0;
        // Turning the order counts as one row removed and one inserted, not as a change, since no
        // value differs under its key.
        QTest::newRow("order turned") << QStringList{"a=1", "b=1"} << QStringList{"b=1", "a=1"} << 1 << 1 << 0;
    }

    void updateRowsByKey()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        // Turns "c=2" into a record with k "c" and v "2"; k is the key column handed to
        // update_rows.
        const auto records = [](const QStringList &rows) {
            QList<OrderedRecord> records;
            for (const QString &row : rows)
                records.append(OrderedRecord{{"k", row.section('=', 0, 0)}, {"v", row.section('=', 1)}});
            return records;
        };
        CustomTableModel model(records(before), 1, 1);
        // Without b=1 in the first list, as in "all replaced", indexOf gives -1 and this index is
        // invalid from the start. It also turns invalid if its row is removed, so the last check
        // asks isValid() first.
        const QPersistentModelIndex kept = model.index(int(before.indexOf("b=1")), 1);
        int empty_on_the_way = 0;
        // Runs after every removal and insertion, when a model that cleared itself before
        // refilling would show zero rows. In "all replaced" the new rows therefore have to go in
        // before the old one leaves.
        const auto check = [&] { empty_on_the_way += model.rowCount() == 0 || model.columnCount() == 0; };
        connect(&model, &QAbstractItemModel::rowsRemoved, this, check);
        connect(&model, &QAbstractItemModel::rowsInserted, this, check);
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy insertions(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        // The return value tells whether anything differed, so the "same" case must give false.
        QCOMPARE(model.update_rows(records(after), "k"), before != after);
        QCOMPARE(model.rows(), records(after));
        const auto rows_of = [](const QSignalSpy &spy) {
            int rows = 0;
            // Arguments 1 and 2 are the first and last row of a signal, both included, so rows 2
            // to 4 count as 3. The sum does not depend on how the model groups rows into signals.
            for (const QList<QVariant> &arguments : spy)
                rows += arguments.at(2).toInt() - arguments.at(1).toInt() + 1;
            return rows;
        };
        QFETCH(int, removed);
        QFETCH(int, inserted);
        QFETCH(int, changed);
        QCOMPARE(rows_of(removals), removed);
        QCOMPARE(rows_of(insertions), inserted);
        QCOMPARE(int(changes.count()), changed);
        QCOMPARE(empty_on_the_way, 0);
        if (kept.isValid())
            QCOMPARE(model.index(kept.row(), 0).data().toString(), QStringLiteral("b"));
    }

    void namesForStartNumbers()
    {
        // Two races with bib 12 each: only the race of the model answers for its bibs.
        RaceFixture fx;
        const int rennen = fx.wettkampf({});
        const int u12 = fx.klasse(QStringLiteral("U12 männlich"), QStringLiteral("U12 m"), QStringLiteral("m"), 1);
        const int u14 = fx.klasse(QStringLiteral("U14 weiblich"), QStringLiteral("U14 w"), QStringLiteral("w"), 2);
        fx.starter({.name = QStringLiteral("Muster"), .vorname = QStringLiteral("Max"), .verein = QStringLiteral("SC Musterdorf"),
                    .startnummer = 7, .klasse = u12});
        fx.starter({.name = QStringLiteral("Probe"), .vorname = QStringLiteral("Paula"), .verein = QStringLiteral("SC Beispiel"),
                    .startnummer = 12, .klasse = u14});
        fx.wettkampf({});
        fx.starter({.name = QStringLiteral("Anders"), .vorname = QStringLiteral("Anna"), .verein = QStringLiteral("SC Anders"),
                    .startnummer = 12});
        // Bib 7 stands twice and 99 belongs to no starter, so four rows give two entries.
        QList<OrderedRecord> rows{OrderedRecord{{"n", "7"}}, OrderedRecord{{"n", "7"}}, OrderedRecord{{"n", "12"}},
                                  OrderedRecord{{"n", "99"}}};
        CustomTableModel model(rows, rennen, 1);
        const auto info = model.get_info_for_short_names();
        QCOMPARE(info.size(), 2);
        QCOMPARE(info.value("7").value("full_name").toString(), QStringLiteral("Muster, Max"));
        // The team is the short name of the class; the club is under verein.
        QCOMPARE(info.value("12").value("team").toString(), QStringLiteral("U14 w"));
        QCOMPARE(info.value("12").value("verein").toString(), QStringLiteral("SC Beispiel"));

        // Records without an n column give an empty result, not an error.
        QVERIFY(CustomTableModel({OrderedRecord{{"x", 1}}}, rennen, 1).get_info_for_short_names().isEmpty());

        QSqlQuery q;
        // Renaming the table makes the lookup fail, which must log a critical message and throw
        // instead of passing for "no starters found". ignoreMessage has to come before the call
        // that logs.
        QVERIFY(q.exec("ALTER TABLE wettkaempfer RENAME TO wettkaempfer_weg"));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(".*wettkaempfer.*"));
        QVERIFY_THROWS_EXCEPTION(KovraApplicationError, model.get_info_for_short_names());
    }
};

KOVRA_TEST_MAIN(TestCustomTableModels)
#include "tst_custom_table_models.moc"
