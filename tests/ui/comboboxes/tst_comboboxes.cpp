/*
 * Checks how the combo boxes for events, races, runs, templates, pictures and start orders are
 * filled, against a fresh test database for each test. Boxes are filled more than once, to see
 * that the selection survives, that no handler runs during the refill and that a handler is not
 * connected twice. The handler used here only counts its calls, and message boxes are recorded in
 * prompts instead of being shown.
 */
#include "core/app_context.h"
#include "ui/comboboxes.h"

#include "support/scriptedprompts.h"
#include "support/testdb.h"
#include "support/testmaincontext.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

QStringList texts(const QComboBox &box)
{
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    return items;
}

// A statement that fails marks the test as failed and shows its SQL.
void exec(const QString &sql)
{
    QSqlQuery query;
    QVERIFY2(query.exec(sql), qPrintable(sql));
}

} // namespace

class TestComboBoxes : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDb> db;
    ScriptedPrompts prompts;
    int calls = 0;
    // A handler that ignores the chosen index and counts, so a test can tell how often a box
    // reported a change.
    ComboBoxes::Handlers counting() { return {[this](int) { ++calls; }}; }

private Q_SLOTS:
    void init()
    {
        db = std::make_unique<TestDb>();
        db->open_default_connection();
        calls = 0;
    }

    void cleanup()
    {
        db.reset();
        // The recorded boxes outlive a test, unlike the database, so they are cleared for the next
        // one to count from zero.
        prompts.boxes.clear();
    }

    void eventsNewestFirstAndReselected()
    {
        // Sorted by date the ids are 2, 3, 1, so neither the id nor the insert order gives the
        // expected list. Event 3 has no short name and shows the first 25 characters of its long
        // one.
        exec("INSERT INTO veranstaltungen (id, bezeichnung, bezeichnung_kurz, datum_von, datum_bis) VALUES "
             "(1, 'Alt', 'A', '2024-01-01', '2024-01-01'), (2, 'Neu', 'N', '2026-01-01', '2026-01-01'),"
             "(3, 'Eine Veranstaltung mit einem sehr langen Namen', NULL, '2025-01-01', '2025-01-01')");
        QComboBox box;
        QVERIFY(ComboBoxes::combobox_veranstaltungen_update(prompts, &box, counting()));
        QCOMPARE(texts(box), QStringList({"Bitte Veranstaltung auswählen", "N", "Eine Veranstaltung mit ei", "A"}));
        // Index 3 is the oldest event, id 1, as index 0 is the placeholder. The refill has to find
        // it again by its id.
        box.setCurrentIndex(3);
        QCOMPARE(calls, 1);
        QVERIFY(ComboBoxes::combobox_veranstaltungen_update(prompts, &box, counting()));
        QCOMPARE(box.currentData().toInt(), 1);
        QCOMPARE(calls, 1); // the refill ran no handler
        box.setCurrentIndex(1);
        QCOMPARE(calls, 2); // and the handler is connected once
    }

    void oneEventWithoutPlaceholder()
    {
        exec("INSERT INTO veranstaltungen (id, bezeichnung, datum_von, datum_bis) VALUES (5, 'Einzig', '2026-01-01', '2026-01-01')");
        QComboBox box;
        // A single event is selected at once, since there is nothing to choose. With none, the box
        // shows a notice and the call returns false.
        QVERIFY(ComboBoxes::combobox_veranstaltungen_update(prompts, &box));
        QCOMPARE(texts(box), QStringList({"Einzig"}));
        QCOMPARE(box.currentData().toInt(), 5);
        exec("DELETE FROM veranstaltungen");
        QVERIFY(!ComboBoxes::combobox_veranstaltungen_update(prompts, &box));
        QCOMPARE(texts(box), QStringList({"Keine Veranstaltung gefunden"}));
    }

    void racesAndRuns()
    {
        exec("INSERT INTO veranstaltungen (id, bezeichnung, datum_von, datum_bis) VALUES (1, 'V1', '2026-01-01', '2026-01-01'),"
             " (2, 'V2', '2025-01-01', '2025-01-01')");
        // The first race has a discipline and two runs; the second has none, so its text must come
        // without brackets.
        exec("INSERT INTO wettkaempfe (id, veranstaltungs_id, name, disziplin, laeufe) VALUES (1, 1, 'Slalom', 'SL', 2),"
             " (2, 1, 'Spaß', NULL, 1)");
        QComboBox events;
        QComboBox races;
        QComboBox runs;
        ComboBoxes::combobox_veranstaltungen_update(prompts, &events);
        // Index 1 is V1, the newer event, which has both races.
        events.setCurrentIndex(1);
        QVERIFY(ComboBoxes::combobox_wettkaempfe_update(prompts, &events, &races, &runs, counting()));
        QCOMPARE(texts(races), QStringList({"Bitte Wettkampf auswählen", "Slalom (SL)", "Spaß"}));
        races.setCurrentIndex(1);
        ComboBoxes::combobox_laeufe_update(&runs, &races);
        QCOMPARE(texts(runs), QStringList({"Bitte Lauf auswählen", "1. Lauf", "2. Lauf"}));
        runs.setCurrentIndex(2);
        // Filling the box again for the same race keeps the chosen run.
        ComboBoxes::combobox_laeufe_update(&runs, &races);
        QCOMPARE(runs.currentText(), QStringLiteral("2. Lauf"));

        calls = 0;
        events.setCurrentIndex(2); // the event without races
        QVERIFY(!ComboBoxes::combobox_wettkaempfe_update(prompts, &events, &races, &runs, counting()));
        QCOMPARE(texts(races), QStringList({"Keine Wettkämpfe gefunden"}));
        // The runs belong to a race, so they have to go when no race is left.
        QCOMPARE(runs.count(), 0);
        // The box holds only the notice, so a second entry is needed to change the index at all.
        races.addItem("x");
        races.setCurrentIndex(1);
        QCOMPARE(calls, 0); // no handlers after a failed refill
    }

    void templatesChooseFisDwoFirst()
    {
        QComboBox box;
        box.addItem("Vorlage auswählen");
        QVERIFY(ComboBoxes::combobox_altersklassen_vorlagen_update(prompts, &box));
        QCOMPARE(box.itemText(0), QStringLiteral("Vorlage auswählen"));
        // The placeholder that was there before stays in front of the three templates.
        QCOMPARE(box.count(), 4);
        QCOMPARE(box.currentText(), QStringLiteral("FIS/DWO"));
        // FIS/DWO is only the choice of the first fill; one made by the user must survive the
        // next.
        box.setCurrentIndex(box.findText("German Cycling"));
        QVERIFY(ComboBoxes::combobox_altersklassen_vorlagen_update(prompts, &box));
        QCOMPARE(box.currentText(), QStringLiteral("German Cycling"));
    }

    void imagesSortedWithLogosLast()
    {
        QTemporaryDir folder;
        // The files stay empty, so only the name decides: notiz.txt is left out, and the ending
        // .JPG counts in capitals too.
        for (const char *name : {"b.png", "A.JPG", "a.svg", "notiz.txt", "Z.gif"}) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QComboBox box;
        ComboBoxes::combobox_bilder_update(&box, folder.path());
        const QStringList items = texts(box);
        QCOMPARE(items.first(), QStringLiteral("kein Bild verwenden"));
        QCOMPARE(box.itemData(0).toInt(), -1);
        // Capitals sort before small letters, so Z.gif comes before a.svg. Ignoring case would put
        // it last.
        QCOMPARE(items.mid(1, 4), QStringList({folder.filePath("A.JPG"), folder.filePath("Z.gif"),
                                               folder.filePath("a.svg"), folder.filePath("b.png")}));
        QVERIFY(items.value(5).endsWith("quistor_logo_t.png"));
        QVERIFY(items.value(6).endsWith("rkm_logo.svg"));
        // One entry for no picture, four from the folder and two logos make 7.
        QCOMPARE(items.size(), 7);
    }

    void startOrdersFilledOnce()
    {
        QComboBox first;
        ComboBoxes::combobox_startreihenfolge_1_init(&first, counting());
        QCOMPARE(first.count(), 7);
        QCOMPARE(first.itemData(3).toInt(), 4);
        // The second call must neither add entries nor connect the handler again; otherwise the
        // change below would count twice.
        ComboBoxes::combobox_startreihenfolge_1_init(&first, counting());
        QCOMPARE(first.count(), 7);
        first.setCurrentIndex(2);
        QCOMPARE(calls, 1);
        QComboBox second;
        ComboBoxes::combobox_startreihenfolge_2_init(&second);
        QList<int> data;
        for (int i = 0; i < second.count(); ++i)
            data << second.itemData(i).toInt();
        // The value 5 stands third here, so a choice must be read from the item data and not from
        // its position.
        QCOMPARE(data, QList<int>({1, 2, 5, 3, 4, 6, 7}));
    }

    void comboboxCurrentData()
    {
        QComboBox box;
        box.addItem("a", 1);
        box.addItem("b", "2");
        box.addItem("c", 2);
        box.addItem("d", 2);
        box.setCurrentIndex(0);
        // Two entries carry the number 2, and the first of them, index 2, is taken.
        combobox_set_current_data(&box, 2);
        QCOMPARE(box.currentIndex(), 2);
        // The type counts as well: the text "2" finds index 1 and not the numbers.
        combobox_set_current_data(&box, "2");
        QCOMPARE(box.currentIndex(), 1);
        // A value that is not in the box leaves the selection as it was.
        combobox_set_current_data(&box, 99);
        QCOMPARE(box.currentIndex(), 1);
    }

    void aDatabaseErrorShowsAWarningWithoutWindow()
    {
        exec("DROP TABLE dsv_punkte");
        exec("DROP TABLE dsv_punktelisten");
        QComboBox box;
        // With its table gone the query fails. The call must return false, leave the box empty and
        // give one warning that names the table.
        QVERIFY(!ComboBoxes::combobox_dsv_listen_update(prompts, &box, counting()));
        QCOMPARE(box.count(), 0);
        QCOMPARE(prompts.boxes.size(), 1);
        QCOMPARE(prompts.boxes[0].icon, QMessageBox::Warning);
        QCOMPARE(prompts.boxes[0].title, QStringLiteral("Fehler"));
        QVERIFY2(prompts.boxes[0].text.contains("dsv_punktelisten"), qPrintable(prompts.boxes[0].text));
        QCOMPARE(prompts.boxes[0].style_sheet, QStringLiteral("QMessageBox { font-size: 12pt; }"));
    }
};

KOVRA_TEST_MAIN_WITH_CONTEXT(TestComboBoxes)
#include "tst_comboboxes.moc"
