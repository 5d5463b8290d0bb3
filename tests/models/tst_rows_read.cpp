/*
 * Reads rows with a plain SQL call apart from the table model, then has the model show and edit
 * them. The model first supplies a request with its SQL, and the result goes back to it together
 * with that request. Each test starts on a fresh database with one event and two competitors. A
 * read may also run on another thread, but only over a connection of that thread's own.
 */
#include "core/exceptions.h"
#include "database/database.h"
#include "database/table_definitions_base.h"
#include "models/rows_read.h"
#include "models/q_sql_table_models.h"

#include "support/testdb.h"
#include "support/testmain.h"

#include <QSqlQuery>
#include <QThread>

// Two competitors of one event; the second has no association (NULL).
class TestRowsRead : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDb> db;

    // The competitors as a worker hands them over: read apart from the model, then shown by it.
    static void show_read_rows(KovraSqlTableModel &model)
    {
        // The request carries the SQL for the rows wanted, and the same request must accompany the
        // rows when they are handed back.
        const std::optional<KovraSqlTableModel::ReadRequest> auftrag = model.read_request(QStringLiteral("veranstaltungs_id = 1"));
        QVERIFY(auftrag);
        QVERIFY(model.show_rows_read(*auftrag, std::make_shared<const RowsRead>(read_rows(auftrag->sql))));
    }

private Q_SLOTS:
    void init()
    {
        db = std::make_unique<TestDb>();
        db->open_default_connection();
        KovraDatabase::exec("INSERT INTO veranstaltungen (id, bezeichnung, bezeichnung_kurz, datum_von, datum_bis) "
                            "VALUES (1, 'Vereinsmeisterschaft', 'VM', '2026-01-10', '2026-01-10')");
        KovraDatabase::exec("INSERT INTO wettkaempfer (id, veranstaltungs_id, name, vorname, geschlecht, jahrgang, verein, verband) "
                            "VALUES (1, 1, 'Muster', 'Max', 'm', 2012, 'SC Tal', 'SSV'), (2, 1, 'Probe', 'Paula', 'w', 2013, "
                            "'SV See', NULL)");
    }

    void cleanup() { db.reset(); }

    void a_model_shows_the_read_rows_whole_with_their_nulls()
    {
        KovraSqlTableModel model(std::make_unique<TableWettkaempfer>());
        show_read_rows(model);
        // All rows at once: the view sizes its scroll bar by them, and nothing reads later.
        QCOMPARE(model.rowCount(), 2);
        QVERIFY(!model.canFetchMore());
        const int verband = model.fieldIndex(QStringLiteral("verband"));
        QCOMPARE(model.index(0, verband).data(Qt::EditRole), QVariant(QStringLiteral("SSV")));
        // NULL must come out of the read as a null QString, not as an invalid variant, so the cell
        // keeps its column type.
        const QVariant none = model.index(1, verband).data(Qt::EditRole);
        QVERIFY(none.isNull());
        QCOMPARE(none.typeId(), QMetaType::QString);
        QVERIFY(model.record(1).isNull(verband));
    }

    void an_edit_of_a_read_row_is_written_to_its_row()
    {
        KovraSqlTableModel model(std::make_unique<TableWettkaempfer>());
        show_read_rows(model);
        // Row 1 is competitor 2, whose verband was NULL. The edit must reach that record alone, so
        // competitor 1 keeps SSV.
        QVERIFY(model.setData(model.index(1, model.fieldIndex(QStringLiteral("verband"))), QStringLiteral("WSV")));
        QVERIFY2(model.submitAll(), qPrintable(model.lastError().text()));
        QCOMPARE(KovraDatabase::select_one_field("SELECT verband FROM wettkaempfer WHERE id = 2"), QVariant("WSV"));
        QCOMPARE(KovraDatabase::select_one_field("SELECT verband FROM wettkaempfer WHERE id = 1"), QVariant("SSV"));
    }

    void a_statement_the_database_refuses_throws()
    {
        QVERIFY_THROWS_EXCEPTION(KovraDatabaseException, read_rows(QStringLiteral("SELECT fehlt FROM wettkaempfer")));
    }

    void a_read_on_a_thread_without_its_own_connection_is_refused()
    {
        QString refusal;
        RowsRead read_on_own;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            try {
                // This thread has no connection yet, so the read must throw. Both kinds are caught
                // because an exception leaving the thread function would end the program; the
                // wrong kind leaves refusal empty, which fails the comparison below.
                read_rows(QStringLiteral("SELECT id FROM wettkaempfer"));
            } catch (const KovraLogicException &error) {
                refusal = error.message;
            } catch (const KovraDatabaseException &) {
            }
            // Lives until the thread function returns, so it is opened and closed on the thread
            // that uses it.
            const KovraReadConnection own(db->path());
            read_on_own = read_rows(QStringLiteral("SELECT id FROM wettkaempfer ORDER BY id"));
        }));
        // Set before the start, since the refusal quotes this name.
        thread->setObjectName(QStringLiteral("Tabelle"));
        thread->start();
        // Only after the wait may this thread read refusal and read_on_own, which the other one
        // writes without a lock.
        QVERIFY(thread->wait(10000));
        QCOMPARE(refusal, QStringLiteral("Datenbankzugriff im Thread \"Tabelle\" ohne eigene Verbindung: nur der Thread, "
                                         "der die Datenbank geöffnet hat, darf sie benutzen."));
        QCOMPARE(read_on_own.rows, (QList<QVariantList>{{1}, {2}}));
    }
};

KOVRA_TEST_MAIN(TestRowsRead)
#include "tst_rows_read.moc"
