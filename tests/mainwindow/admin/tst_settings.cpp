/*
 * Drives the settings dialog against a configuration whose local file lies in a temporary folder,
 * and checks the widgets, the stored values and the boxes shown. Each test starts from the default
 * resource with no local file; run() then opens the dialog through edit_settings, lets the test
 * change widgets and presses OK or Cancel. The outcome is read from the returned SettingsChange,
 * from the recorded boxes and by loading the local file into a second configuration.
 */
#include "support/scriptedprompts.h"
#include "support/testmain.h"
#include "ui/dialog_settings.h"
#include "ui/shell/message_boxes.h"

#include "core/app_context.h"
#include "core/config.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QFile>
#include <QSpinBox>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class TestSettings : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<KovraConfig> m_config;
    ScriptedPrompts m_prompts;

    QString local_path() const { return m_dir.filePath("kovra.ini.local"); }

    // The callback stands in for showing the dialog: it works on the real widgets, presses the
    // real button and returns the dialog's result, so edit_settings goes on as after a user's
    // choice. The downcast needs edit_settings to pass a DialogSettings.
    SettingsChange run(const std::function<void(DialogSettings &)> &choose, bool accept = true)
    {
        return edit_settings(nullptr, *m_config, MessageBoxes(m_prompts), [&](QDialog &dialog) {
            auto &settings = static_cast<DialogSettings &>(dialog);
            choose(settings);
            if (accept)
                settings.buttonBox->button(QDialogButtonBox::Ok)->click();
            else
                settings.buttonBox->button(QDialogButtonBox::Cancel)->click();
            return settings.result();
        });
    }

private slots:
    void init()
    {
        // The folder outlives the single test, so a local file saved by an earlier one has to go
        // before read_local runs, or its values would lie over the defaults.
        QFile::remove(local_path());
        m_config = std::make_unique<KovraConfig>();
        m_config->read_defaults(VelmorAppContext::get_resource("kovra.ini"));
        m_config->read_local(local_path());
        m_prompts.boxes.clear();
    }

    void dialog_preselects_the_stored_settings()
    {
        m_config->set("Kovra", "debug", "1");
        m_config->set("Kovra", "lang", "fr");
        m_config->set("Quistor", "num_neighbors", "7");
        DialogSettings dialog(nullptr, *m_config);
        QCOMPARE(dialog.comboBoxDebugMode->currentIndex(), 1);
        QCOMPARE(dialog.comboBoxLanguage->currentData().toString(), QString("fr"));
        QCOMPARE(dialog.spinBoxNumNeighbors->value(), 7);
        QCOMPARE(dialog.comboBoxLanguage->count(), DialogSettings::language_codes.size());
        QVERIFY(dialog.data.isEmpty());
    }

    void unchanged_settings_write_nothing()
    {
        const SettingsChange change = run([](DialogSettings &) {});
        QVERIFY(!change.changed);
        QVERIFY(!QFile::exists(local_path()));
        QVERIFY(m_prompts.boxes.isEmpty());
        // Cancel throws the new value away: 9 is in the box, yet nothing is reported as changed
        // and no file appears.
        QVERIFY(!run([](DialogSettings &d) { d.spinBoxNumNeighbors->setValue(9); }, false).changed);
        QVERIFY(!QFile::exists(local_path()));
    }

    void neighbours_are_saved_without_a_box()
    {
        const SettingsChange change = run([](DialogSettings &d) { d.spinBoxNumNeighbors->setValue(9); });
        QVERIFY(change.changed);
        QVERIFY(!change.restart_needed);
        QVERIFY(m_prompts.boxes.isEmpty());
        // No defaults are read here, so the values found can only come from the file.
        KovraConfig stored;
        stored.read_local(local_path());
        QCOMPARE(stored.get("Quistor", "num_neighbors"), QString("9"));
        // The whole configuration is written, not only the changed key.
        QCOMPARE(stored.get("Kovra", "db_name"), QString("velmor.sqlite"));
    }

    void language_and_debug_ask_for_a_restart_data()
    {
        QTest::addColumn<int>("debug_entry");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        // The numbers are combo box entries: entry 1 of the debug box is stored as the text 1,
        // while the language is stored as its code.
        QTest::newRow("language") << 0 << "sv" << "lang" << "sv";
        QTest::newRow("debug") << 1 << "de" << "debug" << "1";
    }

    void language_and_debug_ask_for_a_restart()
    {
        QFETCH(int, debug_entry);
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(QString, stored);
        const SettingsChange change = run([&](DialogSettings &d) {
            d.comboBoxDebugMode->setCurrentIndex(debug_entry);
            d.comboBoxLanguage->setCurrentIndex(d.comboBoxLanguage->findData(language));
        });
        QVERIFY(change.restart_needed);
        QCOMPARE(m_prompts.boxes.size(), 1);
        QCOMPARE(m_prompts.boxes[0].title, QString("Programm-Neustart erforderlich"));
        QCOMPARE(m_prompts.boxes[0].text, QString("Die Einstellungen wurden gespeichert.\n\n"
                                                  "Damit die Einstellungen wirksam werden,\n"
                                                  "bitte das Programm neu starten!"));
        KovraConfig saved;
        saved.read_local(local_path());
        QCOMPARE(saved.get("Kovra", key), stored);
    }

    void unknown_language_takes_the_forms_entry()
    {
        m_config->set("Kovra", "lang", "xx");
        // The code xx has no entry, so the box stands on entry 0. Accepting without touching a
        // widget then stores de in place of xx, which counts as a changed language and asks for a
        // restart.
        const SettingsChange change = run([](DialogSettings &d) { QCOMPARE(d.comboBoxLanguage->currentIndex(), 0); });
        QVERIFY(change.restart_needed);
        QCOMPARE(m_config->get("Kovra", "lang"), QString("de"));
    }

    void second_timing_system_cannot_be_chosen()
    {
        DialogSettings dialog(nullptr, *m_config);
        const auto *model = qobject_cast<QStandardItemModel *>(dialog.comboBoxTimingSystem->model());
        QVERIFY(model);
        QVERIFY(!model->item(1)->isEnabled());
    }
};

KOVRA_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
