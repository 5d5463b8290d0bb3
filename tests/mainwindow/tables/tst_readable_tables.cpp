/*
 * Shows the main window at 1600 by 900 on a race full of long names and measures, view by view,
 * whether columns are narrower than their contents ask. Each data row carries the object name of a
 * view: `open` takes the user's path to it, `reload` reads it again with longer club names, and
 * `cut_columns` describes what is wrong, so an empty text means success. The fixture database, the
 * fake device and the window are built anew for each case, in that order, because the
 * configuration needs the database file and the fake's address. Two more cases measure line edits
 * instead of tables.
 */
#include "core/app_context.h"
#include "core/config.h"
#include "mainwindow/ergebnisse/ergebnisse_controller.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/quistor/quistor_controller.h"
#include "mainwindow/quistor/timing_results.h"
#include "mainwindow/quistor/start_queue.h"
#include "mainwindow/wkv/participants.h"
#include "mainwindow/wkv/wkv_controller.h"
#include "models/queue_models.h"
#include "models/results_table_model.h"
#include "support/fakequistor.h"
#include "support/racefixture.h"
#include "support/testmaincontext.h"
#include "support/testseams.h"
#include "ui/dialogs/dialog_wettkampf_bearbeiten.h"
#include "ui/form/mainwindow_form.h"
#include "ui/widgets.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QSqlTableModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {

// All starters begin with this club. reload() swaps in the longer one, so a column that fitted
// before is asked for more width.
const QString long_club = QStringLiteral("Skiclub Garmisch-Partenkirchen e.V.");
const QString longer_club = QStringLiteral("Skiclub Garmisch-Partenkirchen und Umgebung e.V. von 1905");

// What is wrong with the columns of `view`: a visible column narrower than its cells and header
// ask, up to the widest a column gets while the table is too narrow for all of them, or a cut
// column while the table has free width.
QString cut_columns(QTableView *view)
{
    // Widths are in pixels and come from the view's own font, so the result does not hang on a
    // fixed number for one platform.
    QHeaderView *header = view->horizontalHeader();
    const int widest = view->fontMetrics().averageCharWidth() * FittingTableView::max_column_chars;
    // Zero or negative once the sections fill or overflow the viewport; hidden sections add
    // nothing to the header's length.
    const int free = view->viewport()->width() - header->length();
    QStringList cut;
    for (int column = 0; column < header->count(); ++column) {
        // A hidden section has size 0 and would otherwise be reported as cut.
        if (header->isSectionHidden(column))
            continue;
        // QTableView makes sizeHintForColumn() protected while the base class has it public, hence
        // the cast; the call still reaches the override.
        const int wanted = std::max(static_cast<QAbstractItemView *>(view)->sizeHintForColumn(column),
                                    header->sectionSizeHint(column));
        // With a widest of 300 and a wanted width of 420, a column of 300 px passes in a full
        // table, but counts as cut as soon as one pixel is free.
        if (header->sectionSize(column) < (free > 0 ? wanted : std::min(wanted, widest)))
            cut << QStringLiteral("%1 (%2 of %3 px)")
                       .arg(view->model()->headerData(column, Qt::Horizontal).toString())
                       .arg(header->sectionSize(column))
                       .arg(wanted);
    }
    // The empty text compares equal to QString(), which the test waits for; any other text appears
    // in the failure message.
    if (cut.isEmpty())
        return {};
    return QStringLiteral("%1 of %2 px free, cut: %3").arg(free).arg(view->viewport()->width()).arg(cut.join(", "));
}

} // namespace

// Every table a race official reads shows its names whole while it has room for them, also after
// its contents change; the course fields of the race dialog and the device clock field as well.
class TestReadableTables : public QObject
{
    Q_OBJECT

private:
    KovraConfig m_config;
    std::unique_ptr<RaceFixture> m_race;
    std::unique_ptr<FakeQuistor> m_fake;
    std::unique_ptr<MainWindow> m_window;
    // Ids in the order of the names in init(), so an index here stands for the same runner there.
    QList<int> m_starters;

    // Valid only between init() and cleanup(), while the window exists.
    Ui_MainWindow &f() const { return m_window->form(); }

    static void choose(QComboBox *box, int data)
    {
        // Looks for the item's data, not its position or text. Unknown data gives -1, and
        // setCurrentIndex(-1) would quietly clear the choice, hence the check.
        const int index = box->findData(data);
        QVERIFY2(index >= 0, qPrintable(box->objectName()));
        box->setCurrentIndex(index);
    }

    // Opens the view named `table` as a user does.
    void open(const QString &table)
    {
        // Item data of the one race that init() adds, the same id the race dialog test uses.
        const int race = 1;
        // These two names also start with "tableViewWkv", so they have to be tested before the
        // general branch, which would go on to the participants.
        if (table.startsWith("tableViewWkvVeranstaltungen") || table.startsWith("tableViewWkvWettkaempfe")) {
            f().actionVeranstaltungen->trigger();
            f().tableViewWkvVeranstaltungen->selectRow(0);
        } else if (table.startsWith("tableViewWkv")) {
            f().actionVeranstaltungen->trigger();
            // The order matters: the event's selection comes before that of its race, and the
            // button opens the participants of the selected race.
            f().tableViewWkvVeranstaltungen->selectRow(0);
            f().tableViewWkvWettkaempfe->selectRow(0);
            f().pushButtonWkvTeilnehmerAkStartliste->click();
            // Both "Ak" views sit on tab 2, so they share the last branch.
            const int tab = table == "tableViewWkvTeilnehmer" ? 0 : table == "tableViewWkvStartliste" ? 3 : 2;
            f().tabWidgetWkvTeilnehmer->setCurrentIndex(tab);
            // setCurrentIndex() emits no click signal, so the handler is called directly with the
            // same index.
            m_window->wkv().participants().wkv_tab_click_handler(tab);
        } else if (table == "tableViewErgebnisliste") {
            f().actionErgebnisliste->trigger();
            choose(f().comboBoxErgebnisseWettkampf, race);
        } else {
            m_window->quistor().quistor_system_show();
            choose(f().comboBoxQuistorWettkampf, race);
            // Run 2 is the one init() writes start positions for.
            choose(f().comboBoxQuistorDurchgang, 2);
            f().tabWidgetQuistor->setCurrentIndex(1);
            m_window->quistor().quistor_tab_click_handler(1);
            if (table == "tableViewQuistorActive") {
                // The running queue needs something to show: the fake device gets a queued entry
                // and a start before the window asks for its state.
                m_fake->queue("1");
                m_fake->trigger_start();
                m_window->quistor().start_queue().quistor_timing_fetch_queue_pending_and_status_async();
                // The answer arrives later through the event loop, so the test polls until the
                // view has the queue's model.
                QTRY_VERIFY(qobject_cast<QueueStatusTableModel *>(f().tableViewQuistorActive->model()));
            }
        }
    }

    // The table's rows read again after a club got a longer name.
    void reload(QTableView *view)
    {
        // The update goes straight to the database, so a view shows the old club until its rows
        // are read again.
        m_race->db().query("UPDATE wettkaempfer SET verein = :verein", {{":verein", longer_club}});
        // Two views are refreshed through their controllers; the rest are reread here if their
        // model is a QSqlTableModel.
        if (view == f().tableViewQuistorErgebnisse)
            m_window->quistor().results().quistor_timing_results_display();
        else if (view == f().tableViewQuistorActive)
            m_window->quistor().start_queue().quistor_timing_fetch_queue_pending_and_status_async();
        else if (auto *model = qobject_cast<QSqlTableModel *>(view->model()))
            model->select();
    }

private slots:
    void init()
    {
        m_race = std::make_unique<RaceFixture>();
        m_race->db().query("UPDATE veranstaltungen SET bezeichnung = 'Internationale Vereinsmeisterschaft der "
                           "Skiclubs im Werdenfelser Land 2025', ort = 'Garmisch-Partenkirchen'");
        m_race->wettkampf({.name = "Riesenslalom der Schülerinnen und Schüler", .laeufe = 2});
        m_race->klasse("Schülerinnen U14", "U14", "w", 1);
        // Long and short names are mixed, so a column has to follow its longest entry and not just
        // the first one.
        const QList<QPair<QString, QString>> names = {{"Müller-Lüdenscheidt", "Maximiliane Charlotte"},
                                                      {"Berger", "Anna"},
                                                      {"Oberhollenzer-Wallnöfer", "Theresa"},
                                                      {"Huber", "Lena Sophie"}};
        m_starters.clear();
        for (const QPair<QString, QString> &name : names) {
            RaceFixture::Laeufer laeufer;
            laeufer.name = name.first;
            laeufer.vorname = name.second;
            laeufer.verein = long_club;
            laeufer.verband = QStringLiteral("Bayerischer Skiverband");
            laeufer.klasse = 1;
            m_starters << m_race->starter(laeufer);
        }
        // The starters differ on purpose: one has two entries, two have a single one, and one has
        // "NiZ" instead of a time.
        m_race->zeiten(m_starters[0], "OK 5321, OK 5110");
        m_race->zeiten(m_starters[1], "OK 5012");
        m_race->zeiten(m_starters[2], "NiZ");
        m_race->zeiten(m_starters[3], "OK 5500");
        // Gives run 2 the order 3, 0, 1: index 3 gets position 1, index 0 gets 2 and index 1 gets
        // 3. Starter 2 gets no position.
        for (int i : {3, 0, 1})
            m_race->db().query("INSERT INTO startreihenfolge (starter_id, lauf, startposition) VALUES (:s, 2, :p)",
                               {{":s", m_starters[i]}, {":p", i == 3 ? 1 : i + 2}});

        m_fake = std::make_unique<FakeQuistor>();
        // The path is taken apart here: the file name goes into the configuration, the folder to
        // the window's constructor.
        const QFileInfo db(m_race->db().path());
        // The window opens the same file itself, so the fixture gives up the default connection
        // before the window is made.
        m_race->db().close_default_connection();
        m_config.read_defaults(VelmorAppContext::get_resource("kovra.ini"));
        m_config.set("Kovra", "db_name", db.fileName());
        m_config.set("Quistor", "host", m_fake->host());
        m_config.set("Quistor", "websocket_url", m_fake->websocket_url());
        m_window = std::make_unique<MainWindow>(m_config, kovra_test_context(), db.absolutePath(),
                                                DataFolders::user_data_path(),
                                                test_seams(std::make_shared<ScriptedPrompts>()));
        m_window->resize(1600, 900);
        m_window->show();
        // Widths mean something only after the layout has run on a shown window.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        // The window goes first because it works with the fake device and the database.
        m_window.reset();
        m_fake.reset();
        m_race.reset();
    }

    void no_column_is_cut_while_there_is_room_data()
    {
        QTest::addColumn<QString>("table");
        for (const char *table : {"tableViewWkvVeranstaltungen", "tableViewWkvWettkaempfe", "tableViewWkvTeilnehmer",
                                  "tableViewWkvAkStarter", "tableViewWkvAkAlleTeilnehmer", "tableViewWkvStartliste",
                                  "tableViewErgebnisliste", "tableViewQuistorStartliste", "tableViewQuistorErgebnisse",
                                  "tableViewQuistorActive"})
            QTest::newRow(table) << QString(table);
    }

    void no_column_is_cut_while_there_is_room()
    {
        QFETCH(QString, table);
        open(table);
        auto *view = m_window->findChild<QTableView *>(table);
        QVERIFY(view);
        // Waits for rows, since an empty table would only prove that the headers fit.
        QTRY_VERIFY(view->isVisible() && view->model() && view->model()->rowCount() > 0);
        // Polls because columns may be fitted after the rows have arrived.
        QTRY_COMPARE(cut_columns(view), QString());
        reload(view);
        // Asks the view for its model at each try, so a model replaced by the reload is followed.
        QTRY_VERIFY(view->model()->index(0, 0).isValid());
        QTRY_COMPARE(cut_columns(view), QString());
    }

    void race_dialog_course_fields_take_a_course_name()
    {
        DialogWettkampfBearbeiten dialog(m_window.get(), 1);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        for (const QString field : {"Strecke", "Laenge", "Homo", "HoeheStart", "HoeheZiel", "Kurssetzer", "Tore", "RA",
                                    "Wetter", "Schnee", "Temp"}) {
            // The name is put together from three parts, for example "lineEditStrecke1" for run 1
            // and "lineEditStrecke2" for run 2.
            const auto *lauf_1 = dialog.findChild<QLineEdit *>("lineEdit" + field + "1");
            const auto *lauf_2 = dialog.findChild<QLineEdit *>("lineEdit" + field + "2");
            QVERIFY(lauf_1 && lauf_2);
            // Two lower limits apply together: 15 average characters of the field's font, and 100
            // px in case that font is very small.
            QVERIFY2(lauf_1->width() >= lauf_1->fontMetrics().averageCharWidth() * 15 && lauf_1->width() >= 100,
                     qPrintable(field + ": " + QString::number(lauf_1->width()) + " px of " + QString::number(dialog.width())));
            // Run 1 may be narrower than run 2 by a third at most: beside a field of 200 px it
            // needs 133.
            QVERIFY2(lauf_1->width() >= lauf_2->width() * 2 / 3, qPrintable(field));
        }
    }

    void device_clock_field_shows_date_and_time_whole()
    {
        m_window->quistor().quistor_system_show();
        QLineEdit *clock = f().systemDatumUhrzeitLineEdit;
        // Waits for the complete text: ten characters of date, one between and eight of time make
        // 19.
        QTRY_COMPARE(clock->text().size(), 19);
        // The field's full width, which it has from the smallest screen on (the form's layout test
        // proves that screen); the test's own screen may be narrower.
        QVERIFY2(clock->fontMetrics().horizontalAdvance(clock->text()) + 8 <= clock->maximumWidth(),
                 qPrintable(QString::number(clock->maximumWidth()) + " px"));
    }
};

// The class with Q_OBJECT lives in a .cpp file, so its moc output has to be included below it.
KOVRA_TEST_MAIN_WITH_CONTEXT(TestReadableTables)
#include "tst_readable_tables.moc"
