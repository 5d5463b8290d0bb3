// The writer of the race day's times on its own thread: what it made of the work comes back in
// the order the work was handed over, a refusal that passes keeps impulses and changes in that
// order until the database takes them, impulses stored together are each stored all or nothing, a
// piece of work that throws is dropped with a line and the next goes on, and a drain stores what
// was handed over without holding the caller.

#include "database/database.h"
#include "database/initdb.h"
#include "timing/intake.h"
#include "timing/intake_writer.h"
#include "timing/times_store.h"

#include "support/testdb.h"
#include "support/testmain.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>

#include <atomic>
#include <memory>
#include <stdexcept>

namespace {

const QDateTime race_day(QDate(2026, 2, 3), QTime(10, 30));
constexpr qint64 start_stamp = 370000000;

// A finish of timing index and bib `index`, a minute after the start.
Impulse finish(int index)
{
    const QString number = QString::number(index);
    // The index is part of the stamp, so finishes made here have different stamps that rise with
    // the index.
    return {{{"c", "128"},
             {"i", number},
             {"m", QString::number(start_stamp + 600000 + index)},
             {"n", number},
             {"t", "10:11:00.0000"},
             {"d", "2026-02-03"}}};
}

// A race with runners 1 to `count` on course in run 1; its heat.
Heat race_on_course(InitKovraDatabase &schema, int count)
{
    schema.connect();
    // The tables are expected to be empty: this event and the race below get id 1, which the later
    // inserts and the returned heat name directly.
    schema.execute("INSERT INTO veranstaltungen (bezeichnung, datum_von) VALUES ('Test', '2026-02-03')");
    schema.execute("INSERT INTO wettkaempfe (veranstaltungs_id, name, disziplin) VALUES (1, 'Slalom', 'SL')");
    // Index and name are both filled from the second argument, and the rows are inserted in bib
    // order. The tests rely on this when they read `zeiten` by id. A row left at `AdS` is one that
    // no finish or mark has touched.
    for (int index = 1; index <= count; ++index)
        schema.execute(QStringLiteral("INSERT INTO zeiten (wettkampf_id, lauf_nr, zeitstempel_start, geraete_index, "
                                      "geraete_name, gueltig) VALUES (1, 1, %1, %2, '%2', 'AdS')")
                           .arg(start_stamp)
                           .arg(index));
    schema.disconnect();
    return Heat{1, 1, race_day};
}

// Another connection that holds the write lock while it lives.
struct WriteLock
{
    explicit WriteLock(const QString &path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // `BEGIN IMMEDIATE` takes the write lock at once instead of at the first write. A test
        // checks `taken` first, since without the lock the writer would simply store everything.
        taken = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~WriteLock() { release(); }
    void release()
    {
        // Nothing was written under the lock, so the commit only gives it up. With `db` set to
        // null afterwards, the destructor finds nothing left to do when a test has released the
        // lock early.
        if (db)
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        db = nullptr;
    }
    sqlite3 *db = nullptr;
    bool taken = false;
};

} // namespace

class TestIntakeWriter : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDb> m_db;
    std::unique_ptr<IntakeWriter> m_writer;
    Heat m_heat;
    // What the result handlers and the answers of the changes noted, in the order they ran. The
    // tests compare whole lists, so a swapped or additional entry shows up as well.
    QStringList m_done;

    QVariant value(const QString &sql) const { return KovraDatabase::select_one_field(sql); }

    void take(int index)
    {
        // Impulse and heat are copied into the work because it runs later, on the writer's thread.
        // The second function gets the outcome afterwards, and the tests wait for it with
        // `QTRY_COMPARE`, which keeps the event loop running.
        m_writer->post([impulse = finish(index), heat = m_heat](EventIntake &intake) { return intake.take(impulse, heat); },
                       [this, index](const EventIntake::Outcome &outcome) {
                           m_done << QStringLiteral("Ziel %1: %2 gespeichert, %3 gehalten")
                                         .arg(index)
                                         .arg(outcome.stored.size())
                                         .arg(outcome.kept);
                           // An outcome can carry answers of changes that were waiting from
                           // earlier work, so they are called here too. They run after the summary
                           // line, which fixes the order of the entries in `m_done`.
                           for (const auto &answer : outcome.answers)
                               answer();
                       });
    }

    void change(const TimesChange &change)
    {
        // Unlike an impulse, a change reports through its own answers whether it was stored or
        // refused; the outcome only tells how much is still held.
        m_writer->post([change](EventIntake &intake) { return intake.take_change(change); },
                       [this](const EventIntake::Outcome &outcome) {
                           m_done << QStringLiteral("Änderung: %1 gehalten").arg(outcome.kept);
                           for (const auto &answer : outcome.answers)
                               answer();
                       });
    }

    // Work that holds the writer until `go`.
    void hold_writer(const std::atomic<bool> &go)
    {
        // The work refers to the caller's `go`, so that variable has to live until the work has
        // ended. Whatever is posted meanwhile queues up behind it. The returned 0 only gives the
        // empty handler something to take.
        m_writer->post(
            [&go](EventIntake &) {
                while (!go)
                    QThread::msleep(5);
                return 0;
            },
            [](int) {});
    }

    // A hand time of `moment`, noted as stored or refused.
    TimesChange hand_time(const QDateTime &moment)
    {
        // The clock passed to the store returns the captured moment. The logged time therefore
        // stays that of the key press, however late the change reaches the database.
        return TimesChange::of(
            "Handzeit", [moment] { KovraTimesStore::save_manual_time_to_log("stop", [moment] { return moment; }); },
            [this] { m_done << "Handzeit gespeichert"; },
            [this](const QString &reason) { m_done << "Handzeit abgelehnt: " + reason; });
    }

private Q_SLOTS:
    void init()
    {
        // Where `/dev/shm` exists the database is placed there, in memory, which spares the tests
        // the disk.
        m_db = std::make_unique<TestDb>(true, QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : QString());
        // The runners have to be in the tables before the writer starts, as the finishes look for
        // their rows. The default connection opened next is the test's own, used by `value` and by
        // direct statements.
        m_heat = race_on_course(m_db->schema(), 5);
        m_db->open_default_connection();
        m_writer = std::make_unique<IntakeWriter>(nullptr, m_db->path(), [] { return race_day; });
        m_done.clear();
    }

    void cleanup()
    {
        // The writer works on the database file, so it goes before the database does.
        m_writer.reset();
        m_db.reset();
    }

    void what_became_of_the_work_comes_back_in_its_order()
    {
        take(1);
        change(hand_time(race_day.addSecs(5)));
        take(2);
        change(TimesChange::of(
            "Nicht im Ziel", [heat = m_heat] { KovraTimesStore::mark_did_not_finish(3, "3", heat.wettkampf_id, heat.lauf_nr); },
            [this] { m_done << "Nicht im Ziel gespeichert"; }, {}));
        take(4);
        // Three finishes note one line each and two changes two lines each, the summary and the
        // answer: 3 + 2 * 2 = 7.
        QTRY_COMPARE(m_done.size(), 7);
        QCOMPARE(m_done, (QStringList{"Ziel 1: 1 gespeichert, 0 gehalten", "Änderung: 0 gehalten", "Handzeit gespeichert",
                                      "Ziel 2: 1 gespeichert, 0 gehalten", "Änderung: 0 gehalten",
                                      "Nicht im Ziel gespeichert", "Ziel 4: 1 gespeichert, 0 gehalten"}));
        // Runner 3 was marked as not finished and runner 5 got neither a finish nor a mark, so it
        // is still on course.
        QCOMPARE(value("SELECT group_concat(geraete_name || ':' || gueltig) FROM zeiten ORDER BY id").toString(),
                 QString("1:OK,2:OK,3:NiZ,4:OK,5:AdS"));
        QCOMPARE(value("SELECT count(*) FROM zeiten_log WHERE station = -128").toInt(), 1);
    }

    void a_busy_database_keeps_impulses_and_changes_in_order_until_it_takes_them()
    {
        WriteLock lock(m_db->path());
        QVERIFY(lock.taken);
        const QDateTime pressed = race_day.addSecs(7);
        take(1);
        change(hand_time(pressed));
        take(2);
        // The held count covers impulses and changes together: 1, then 2 with the hand time, then
        // 3. No line of the hand time itself appears, as its answer waits until it is stored or
        // refused.
        QTRY_COMPARE(m_done, (QStringList{"Ziel 1: 0 gespeichert, 1 gehalten", "Änderung: 2 gehalten",
                                          "Ziel 2: 0 gespeichert, 3 gehalten"}));
        lock.release();
        m_done.clear();
        QStringList stored;
        // Releasing the lock alone reports nothing here, so the test asks for the held work
        // explicitly. `stored` lists only impulses, in order; the change shows through its answer,
        // and the final entry is the count still held.
        m_writer->post([](EventIntake &intake) { return intake.store_kept(); },
                       [&](const EventIntake::Outcome &outcome) {
                           for (const StoredImpulse &impulse : outcome.stored)
                               stored << impulse.impulse.record.value("i").toString();
                           for (const auto &answer : outcome.answers)
                               answer();
                           stored << QString::number(outcome.kept);
                       });
        // The handler appends the count last, after the answers. Once all three entries are there,
        // `m_done` is complete and can be compared without waiting.
        QTRY_COMPARE(stored, (QStringList{"1", "2", "0"}));
        QCOMPARE(m_done, QStringList{"Handzeit gespeichert"});
        QCOMPARE(value("SELECT group_concat(geraete_index) FROM (SELECT geraete_index FROM ereignis_log ORDER BY id)").toString(),
                 QString("1,2"));
        // The hand time has the moment of the key press, not that of its store.
        QCOMPARE(value("SELECT geraete_zeit FROM zeiten_log WHERE station = -128").toString(),
                 pressed.toString("yyyy-MM-dd HH:mm:ss.zzz"));
    }

    void impulses_stored_together_are_each_stored_all_or_nothing()
    {
        // The writer is busy while the finishes arrive, so they wait together.
        std::atomic<bool> go{false};
        hold_writer(go);
        // Makes the database refuse the finish of bib 3 and no other. It is created while the
        // writer is held, so it is in place before the first finish is stored.
        KovraDatabase::exec("CREATE TRIGGER kaputt BEFORE UPDATE OF zeitstempel_ziel ON zeiten WHEN NEW.geraete_name = '3' "
                            "BEGIN SELECT RAISE(ABORT, 'kaputt'); END");
        QList<EventIntake::Outcome> outcomes;
        // Impulses handed over with the writer's own `take` have no handler; their outcome arrives
        // through this signal.
        connect(m_writer.get(), &IntakeWriter::impulses_taken, this,
                [&outcomes](const EventIntake::Outcome &outcome) { outcomes << outcome; });
        for (int index = 1; index <= 5; ++index)
            m_writer->take(finish(index), m_heat);
        go = true;
        // Five finishes and one outcome: the writer took the waiting impulses together. With an
        // outcome for each, the checks below would not show that one failure leaves its neighbours
        // alone.
        QTRY_COMPARE(outcomes.size(), 1);
        QStringList stored;
        for (const StoredImpulse &impulse : outcomes.first().stored)
            stored << impulse.impulse.record.value("i").toString();
        QCOMPARE(stored, (QStringList{"1", "2", "4", "5"}));
        QCOMPARE(outcomes.first().dropped.size(), 1);
        // The line of a dropped impulse holds both the reason and the record, so the time can
        // still be found by hand.
        QVERIFY2(outcomes.first().dropped.first().contains("kaputt") && outcomes.first().dropped.first().contains("\"i\":\"3\""),
                 qPrintable(outcomes.first().dropped.first()));
        QCOMPARE(outcomes.first().kept, 0);
        // The refused finish took its event-log row back with it.
        QCOMPARE(value("SELECT group_concat(geraete_index) FROM (SELECT geraete_index FROM ereignis_log ORDER BY id)").toString(),
                 QString("1,2,4,5"));
        // The aborted update leaves runner 3 on course, while the finishes on both sides of it
        // count.
        QCOMPARE(value("SELECT group_concat(gueltig) FROM (SELECT gueltig FROM zeiten ORDER BY geraete_index)").toString(),
                 QString("OK,OK,AdS,OK,OK"));
    }

    void impulses_a_busy_database_refuses_are_kept_in_order_until_it_takes_them()
    {
        WriteLock lock(m_db->path());
        QVERIFY(lock.taken);
        qsizetype kept = 0;
        QStringList stored;
        connect(m_writer.get(), &IntakeWriter::impulses_taken, this, [&](const EventIntake::Outcome &outcome) {
            kept = outcome.kept;
            for (const StoredImpulse &impulse : outcome.stored)
                stored << impulse.impulse.record.value("i").toString();
        });
        for (int index = 1; index <= 3; ++index)
            m_writer->take(finish(index), m_heat);
        // The outcomes may come singly or together; either way the last count must reach 3.
        QTRY_COMPARE(kept, 3);
        QVERIFY(stored.isEmpty());
        lock.release();
        // No `store_kept` here: the next impulse makes the writer try the held ones again, and
        // they go in ahead of it.
        m_writer->take(finish(4), m_heat);
        QTRY_COMPARE(stored, (QStringList{"1", "2", "3", "4"}));
        QCOMPARE(kept, 0);
        QCOMPARE(value("SELECT group_concat(geraete_index) FROM (SELECT geraete_index FROM ereignis_log ORDER BY id)").toString(),
                 QString("1,2,3,4"));
    }

    void work_that_fails_is_dropped_with_a_line_and_the_next_goes_on_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("line");
        QTest::newRow("a job throws") << "job" << "Fehler beim Speichern der Zeiten, der Vorgang wurde verworfen: kaputt";
        QTest::newRow("a change throws") << "change" << "Änderung abgelehnt: kaputt";
        // Only the start of the line is fixed; the database's own reason follows it.
        QTest::newRow("the database refuses a change for good") << "constraint" << "Änderung abgelehnt: ";
    }

    void work_that_fails_is_dropped_with_a_line_and_the_next_goes_on()
    {
        QFETCH(QString, fault);
        QFETCH(QString, line);
        QSignalSpy failed(m_writer.get(), &IntakeWriter::failed);
        const auto refused = [this](const QString &reason) { m_done << "Änderung abgelehnt: " + reason; };
        // A job that throws has no result to hand on, so its handler must not run and the reason
        // comes through `failed`. A change that throws calls its own refusal function instead.
        if (fault == "job")
            m_writer->post([](EventIntake &) -> int { throw std::runtime_error("kaputt"); },
                           [this](int) { m_done << "nicht erwartet"; });
        else if (fault == "change")
            change(TimesChange::of("kaputt", []() -> int { throw std::runtime_error("kaputt"); }, [](int) {}, refused));
        else
            change(TimesChange::of(
                "ungültiger Zustand", [] { KovraDatabase::exec("INSERT INTO zeiten (wettkampf_id, lauf_nr, gueltig) VALUES (999, 1, 'XX')"); },
                [] {}, refused));
        // This finish is posted after the faulty work, so its line proves that the writer went on
        // and that the fault has been dealt with.
        take(1);
        QTRY_VERIFY(m_done.contains("Ziel 1: 1 gespeichert, 0 gehalten"));
        // The finish noted the last line, so the refusal of the change is the one before it.
        // `value` gives an empty text when there are too few lines, which fails the check below
        // with a message.
        const QString told = fault == "job" ? (failed.isEmpty() ? QString() : failed.first().first().toString())
                                            : m_done.value(m_done.size() - 2);
        QVERIFY2(told.startsWith(line), qPrintable(told));
        QVERIFY(!m_done.contains("nicht erwartet"));
        QCOMPARE(value("SELECT gueltig FROM zeiten WHERE geraete_index = 1").toString(), QString("OK"));
        QCOMPARE(value("SELECT count(*) FROM zeiten WHERE wettkampf_id = 999").toInt(), 0);
    }

    void a_writer_whose_database_does_not_open_keeps_the_impulses_until_it_does()
    {
        QTemporaryDir folder;
        // SQLite creates a missing file but not a missing folder, so opening fails until the
        // folder is made.
        const QString path = folder.filePath("noch_nicht/zeiten.sqlite");
        m_writer = std::make_unique<IntakeWriter>(nullptr, path, [] { return race_day; });
        take(1);
        take(2);
        // Each store is refused as by a database that cannot be opened, which passes later.
        QTRY_COMPARE(m_done, (QStringList{"Ziel 1: 0 gespeichert, 1 gehalten", "Ziel 2: 0 gespeichert, 2 gehalten"}));

        QVERIFY(QDir().mkpath(folder.filePath("noch_nicht")));
        InitKovraDatabase schema(path);
        schema.create_tables();
        race_on_course(schema, 2);
        m_done.clear();
        // The writer is still the same one; this impulse makes it try the database again. All
        // three finishes are stored although only runners 1 and 2 have a row, so a finish without
        // a start is not refused.
        take(3);
        QTRY_COMPARE(m_done, QStringList{"Ziel 3: 3 gespeichert, 0 gehalten"});
    }

    void a_drain_stores_what_was_handed_over_without_holding_the_caller()
    {
        std::atomic<bool> go{false};
        hold_writer(go);
        for (int index = 1; index <= 5; ++index)
            take(index);
        // Queued behind the five finishes, so its entry comes once they have been dealt with.
        m_writer->drain([this](EventIntake &) { m_done << "zuletzt"; });
        // Not yet: the first piece of work still runs.
        QVERIFY(!m_writer->drained(50));
        go = true;
        QVERIFY(m_writer->drained(10000));
        QCOMPARE(value("SELECT count(*) FROM zeiten WHERE gueltig = 'OK'").toInt(), 5);
        // The work after the drain is refused, and answers are no longer delivered.
        QTest::ignoreMessage(QtWarningMsg, "Die Zeiten werden nicht mehr gespeichert: das Programm wird beendet");
        take(6);
        // Gives answers that might still be waiting in the event loop their chance to arrive. Only
        // then does the comparison show that the finishes were stored without their handlers being
        // called.
        QCoreApplication::processEvents();
        QCOMPARE(m_done, QStringList{"zuletzt"});
    }
};

KOVRA_TEST_MAIN(TestIntakeWriter)
#include "tst_intake_writer.moc"
