#include "database/database.h"
#include "models/queue_models.h"
#include "models/results_table_model.h"
#include "models/row_texts.h"

#include "support/racefixture.h"
#include "support/shown_cells.h"
#include "support/testmain.h"

#include <QHash>
#include <QSignalSpy>
#include <QTest>

#include <optional>

namespace {

// Run 2 of a race of five runners, all timed OK in run 1: runners 1, 3 and 4 have finished in
// run 2, 2 and 5 are on course. Each runner's bib is its timing index; the start order is the
// bibs'.
struct Run2
{
    RaceFixture fx;
    int race = fx.wettkampf({.laeufe = 2});
    Run2()
    {
        for (int bib = 1; bib <= 5; ++bib) {
            const int starter = fx.starter({});
            fx.zeit(starter, 1, "OK", 4000 + bib);
            const QString state = bib == 2 || bib == 5 ? QStringLiteral("AdS") : QStringLiteral("OK");
            const int id = fx.zeit(starter, 2, state, state == QLatin1String("OK") ? std::optional<int>(4100 + bib)
                                                                                    : std::nullopt);
            KovraDatabase::exec(QStringLiteral("UPDATE zeiten SET geraete_index = :bib, geraete_name = :bib WHERE id = :id"),
                                {{QStringLiteral(":bib"), bib}, {QStringLiteral(":id"), id}});
        }
    }
    void finish(int bib, const QString &state = QStringLiteral("OK"))
    {
        KovraDatabase::exec(QStringLiteral("UPDATE zeiten SET gueltig = :state, zeitstempel_ziel = zeitstempel_start "
                                           "+ 470000 WHERE lauf_nr = 2 AND geraete_index = :bib"),
                            {{QStringLiteral(":state"), state}, {QStringLiteral(":bib"), bib}});
    }
};

// Each bib's newest state as the model has it.
QHash<QString, std::optional<QString>> newest(const ResultsTableModel &model)
{
    QHash<QString, std::optional<QString>> states;
    for (const auto &[bib, state] : model.newest_states())
        states.insert(bib, state);
    return states;
}

} // namespace

// The timing page's in-memory models: totals and state texts of the results, running times on course.
class TestTimingModels : public QObject
{
    Q_OBJECT

private slots:
    void total_data()
    {
        using Runs = QList<QPair<QVariant, QVariant>>;
        using Modus = ResultsTableModel::Modus;
        QTest::addColumn<Runs>("runs");
        QTest::addColumn<int>("modus");
        QTest::addColumn<QVariant>("total");
        QTest::newRow("addition") << Runs{{4600, "OK"}, {4510, "OK"}} << int(Modus::Addition) << QVariant(qint64(9110));
        QTest::newRow("addition with an earlier NiZ") << Runs{{4600, "OK"}, {QVariant(), "NiZ"}} << int(Modus::Addition)
                                                      << QVariant();
        QTest::newRow("penalty adds too") << Runs{{100, "OK"}, {200, "OK"}} << int(Modus::Penalty) << QVariant(qint64(300));
        QTest::newRow("best of the OK runs") << Runs{{4900, "OK"}, {QVariant(), "DQ"}, {5000, "OK"}} << int(Modus::Best)
                                             << QVariant(qint64(4900));
        QTest::newRow("best without OK") << Runs{{4900, "DQ"}, {5000, "NiZ"}} << int(Modus::Best) << QVariant();
        QTest::newRow("other mode") << Runs{{4900, "OK"}, {5000, "OK"}} << 7 << QVariant();
    }

    void total()
    {
        using Runs = QList<QPair<QVariant, QVariant>>;
        QFETCH(Runs, runs);
        QFETCH(int, modus);
        QFETCH(QVariant, total);
        const auto sum = ResultsTableModel::total(runs, ResultsTableModel::Modus(modus));
        QCOMPARE(sum ? QVariant(*sum) : QVariant(), total);
    }

    void state_texts()
    {
        QCOMPARE(ResultsTableModel::state_text("OK"), QString("✓"));
        QCOMPARE(ResultsTableModel::state_text("DQ"), QString("DQ"));
        QCOMPARE(ResultsTableModel::state_text("NiZ"), QString("NiZ"));
        QCOMPARE(ResultsTableModel::state_text("AdS"), QString());
    }

    // After a finish, a correction or a swap only the timing indexes concerned are read again: the
    // model then shows what a fresh read shows, with the rows that stay in their places.
    void reading_indexes_again_shows_what_a_fresh_read_shows_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("indexes");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("removed");
        QTest::newRow("the newest start finishes") << "finish 5" << QStringList{"5"} << 1 << 0;
        QTest::newRow("an earlier start finishes last") << "finish 2" << QStringList{"2"} << 1 << 0;
        QTest::newRow("a disqualification") << "dq 3" << QStringList{"3"} << 0 << 0;
        QTest::newRow("a void time") << "void 4" << QStringList{"4"} << 0 << 1;
        QTest::newRow("a time moved to another index") << "move 1" << QStringList{"9"} << 0 << 0;
        QTest::newRow("the whole table") << "finish 2, dq 3, void 4" << QStringList{} << 1 << 1;
    }

    void reading_indexes_again_shows_what_a_fresh_read_shows()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, indexes);
        QFETCH(int, inserted);
        QFETCH(int, removed);
        Run2 heat;
        ResultsTableModel model(heat.race, 2);
        QCOMPARE(model.rowCount(), 3);
        for (const QString &step : change.split(QStringLiteral(", "))) {
            const QStringList parts = step.split(QLatin1Char(' '));
            const int bib = parts.at(1).toInt();
            const QVariantMap of_bib{{QStringLiteral(":bib"), bib}};
            if (parts.first() == QLatin1String("finish"))
                heat.finish(bib);
            else if (parts.first() == QLatin1String("dq"))
                heat.finish(bib, QStringLiteral("DQ"));
            else if (parts.first() == QLatin1String("void"))
                KovraDatabase::exec(QStringLiteral("UPDATE zeiten SET lauf_nr = 0 WHERE lauf_nr = 2 AND geraete_index = :bib"),
                                    of_bib);
            else
                KovraDatabase::exec(QStringLiteral("UPDATE zeiten SET geraete_index = 9 WHERE lauf_nr = 2 AND geraete_index = :bib"),
                                    of_bib);
        }
        const QList<QPersistentModelIndex> bibs{model.index(0, 1), model.index(1, 1), model.index(2, 1)};
        QHash<QString, std::optional<QString>> colours = newest(model);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
        const bool read = indexes.isEmpty() ? model.neu_lesen()
                                            : std::all_of(indexes.cbegin(), indexes.cend(),
                                                          [&model](const QString &index) { return model.neu_lesen(index); });
        QVERIFY(read);
        const ResultsTableModel fresh(heat.race, 2);
        QCOMPARE(shown_cells(model), shown_cells(fresh));
        QCOMPARE(resets.count(), 0);
        QCOMPARE(inserts.count(), inserted);
        QCOMPARE(removals.count(), removed);
        // The rows that stay keep their bibs.
        for (const QPersistentModelIndex &bib : bibs)
            QVERIFY(!bib.isValid() || bib.data().toString() == fresh.bib(bib.row()));
        // The start list follows the bibs named as changed: their newest states bring its colours
        // to those of a fresh read.
        for (const QString &bib : model.take_changed_bibs()) {
            if (const std::optional<QString> state = model.newest_state(bib))
                colours.insert(bib, state);
            else
                colours.remove(bib);
        }
        QCOMPARE(colours, newest(fresh));
        QVERIFY(model.take_changed_bibs().isEmpty());
    }

    // A read that leaves one row of the table for another never leaves it empty on the way: an
    // empty table has no columns, and a view would lose its column widths and selection.
    void the_last_row_gives_way_without_an_empty_table()
    {
        Run2 heat;
        KovraDatabase::exec(QStringLiteral("UPDATE zeiten SET lauf_nr = 0 WHERE lauf_nr = 2 AND geraete_index IN (1, 4)"));
        ResultsTableModel model(heat.race, 2);
        QCOMPARE(model.bib(0), QString("3"));
        // Bib 3's time goes, bib 2 (an earlier start) finishes.
        KovraDatabase::exec(QStringLiteral("UPDATE zeiten SET lauf_nr = 0 WHERE lauf_nr = 2 AND geraete_index = 3"));
        heat.finish(2);
        QList<int> columns;
        connect(&model, &QAbstractItemModel::rowsRemoved, this, [&] { columns << model.columnCount(); });
        connect(&model, &QAbstractItemModel::dataChanged, this, [&] { columns << model.columnCount(); });
        QVERIFY(model.neu_lesen());
        QCOMPARE(shown_cells(model), shown_cells(ResultsTableModel(heat.race, 2)));
        QVERIFY(!columns.isEmpty());
        QVERIFY(!columns.contains(0));
        // The table would lose its columns: a new model shows that.
        KovraDatabase::exec(QStringLiteral("UPDATE zeiten SET lauf_nr = 0 WHERE lauf_nr = 2"));
        QVERIFY(!model.neu_lesen("2"));
        QVERIFY(!model.neu_lesen());
        QCOMPARE(model.bib(0), QString("2"));
    }

    // The rows' bibs and names stand one after another in pieces: each comes back whole, also
    // where a piece is full, and a text kept again keeps its place.
    void row_texts_give_back_every_text()
    {
        RowTexts texts;
        QList<std::pair<RowTexts::Place, QString>> kept;
        for (int n = 0; n < 2000; ++n) {
            const QString text = QStringLiteral("Läufer %1, Skiclub").arg(n);
            kept.append({texts.add(text), text});
        }
        for (const auto &[place, text] : std::as_const(kept))
            QCOMPARE(texts.text(place).toString(), text);
        const RowTexts::Place last = kept.last().first;
        const RowTexts::Place again = texts.keep(last, kept.last().second);
        QCOMPARE(again.at, last.at);
        QCOMPARE(texts.text(texts.keep(last, QStringLiteral("anders"))).toString(), QString("anders"));
        QVERIFY(texts.text(texts.add(QString())).isEmpty());
    }

    void running_time_counts_on_each_second()
    {
        // No starter lookup without a race.
        QueueStatusTableModel model({QVariantMap{{"index", "4"}, {"milliseconds", "123400"}, {"name", ""}, {"start", "1"}}},
                                    0, 0);
        QCOMPARE(model.index(0, 1).data().toString(), QString("12,34"));
        model.increase_time_column();
        QCOMPARE(model.index(0, 1).data().toString(), QString("13,34"));
        QCOMPARE(model.headerData(5, Qt::Horizontal).toString(), QString("NiZ (Aufgabe/DNF)"));
    }
};

KOVRA_TEST_MAIN(TestTimingModels)
#include "tst_timing_models.moc"
