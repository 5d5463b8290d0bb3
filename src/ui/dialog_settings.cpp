/*
 * Fills the settings widgets from the configuration and writes the accepted answer back.
 * edit_settings drives the sequence: the dialog reads the configuration once in its constructor,
 * accepting it gathers the widget values into `data`, and apply_settings compares those with the
 * stored ones. The dialog itself never changes the configuration; its answer travels only through
 * the string keys of `data`, which fill_data and apply_settings must spell alike.
 */
#include "ui/dialog_settings.h"

#include "core/config.h"
#include "core/exceptions.h"
#include "core/helper.h"
#include "core/settings.h"
#include "ui/dialogs/form_loader.h"
#include "ui/shell/message_boxes.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QVBoxLayout>

// Paired by position with the entries of comboBoxLanguage, so a reordered form needs the same
// reordering here; otherwise a language is stored under another one's code.
const QStringList DialogSettings::language_codes = {"de", "en", "it", "fr", "pl", "sk", "sv", "nb"};

DialogSettings::DialogSettings(QWidget *parent, const KovraConfig &config)
    : QDialog(parent)
{
    load_dialog_form(*this, QStringLiteral("ui/DialogSettings.ui"));
    comboBoxDebugMode = child<QComboBox>("comboBoxDebugMode");
    comboBoxTimingSystem = child<QComboBox>("comboBoxTimingSystem");
    spinBoxNumNeighbors = child<QSpinBox>("spinBoxNumNeighbors");
    comboBoxLanguage = child<QComboBox>("comboBoxLanguage");
    buttonBox = child<QDialogButtonBox>("buttonBox");

    // Stops at the shorter of the two lists, so an extra code or an extra entry is left without a
    // partner.
    for (int i = 0; i < language_codes.size() && i < comboBoxLanguage->count(); ++i)
        comboBoxLanguage->setItemData(i, language_codes[i]);
    // Disabling the item keeps the second timing system visible in the list but not selectable.
    if (auto *model = qobject_cast<QStandardItemModel *>(comboBoxTimingSystem->model()); model && model->rowCount() > 1)
        model->item(1)->setEnabled(false);

    comboBoxDebugMode->setCurrentIndex(settings::get(config, settings::kovra::debug) ? 1 : 0);
    spinBoxNumNeighbors->setValue(settings::get(config, settings::quistor::num_neighbors));
    // findData gives -1 for a stored code that no entry carries; the form's own preselection then
    // stays.
    const int language = comboBoxLanguage->findData(settings::get(config, settings::kovra::lang));
    if (language >= 0)
        comboBoxLanguage->setCurrentIndex(language);

    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // QDialog emits accepted from within accept(), so `data` is filled before a modal exec()
    // returns to the caller.
    connect(this, &QDialog::accepted, this, &DialogSettings::fill_data);
}

// Throws instead of returning null, so the constructor can use the widgets without checks.
template <typename T>
T *DialogSettings::child(const char *name) const
{
    T *widget = findChild<T *>(QString::fromLatin1(name));
    if (!widget)
        throw KovraRuntimeException(tr("Im Einstellungsformular fehlt \"%1\".").arg(QString::fromLatin1(name)));
    return widget;
}

void DialogSettings::fill_data()
{
    data = {{"debug_mode", comboBoxDebugMode->currentText()},
            {"timing_system", comboBoxTimingSystem->currentText()},
            {"num_neighbors", spinBoxNumNeighbors->value()},
            {"language", comboBoxLanguage->currentData()}};
}

SettingsChange apply_settings(KovraConfig &config, const QVariantMap &data)
{
    SettingsChange change;
    // Debug mode travels as the entry's caption: exactly "An" means on, and any other text, or a
    // missing key, means off.
    const bool debug = data.value("debug_mode").toString() == QStringLiteral("An");
    if (debug != settings::get(config, settings::kovra::debug)) {
        settings::set(config, settings::kovra::debug, debug);
        change = {true, true};
    }
    const QString timing_system = data.value("timing_system").toString();
    if (timing_system != settings::get(config, settings::kovra::timing_system)) {
        settings::set(config, settings::kovra::timing_system, timing_system);
        // Sets only this flag, so a restart already demanded by the debug switch survives. With
        // debug and timing system both changed, the result is still {true, true}.
        change.changed = true;
    }
    const int neighbors = data.value("num_neighbors").toInt();
    if (neighbors != settings::get(config, settings::quistor::num_neighbors)) {
        settings::set(config, settings::quistor::num_neighbors, neighbors);
        change.changed = true;
    }
    const QString language = data.value("language").toString();
    if (language != settings::get(config, settings::kovra::lang)) {
        settings::set(config, settings::kovra::lang, language);
        change = {true, true};
    }
    // One save covers the changed values together; an answer equal to the stored settings causes
    // no write.
    if (change.changed)
        config.save();
    return change;
}

SettingsChange edit_settings(QWidget *parent, KovraConfig &config, const MessageBoxes &boxes,
                             const std::function<int(QDialog &)> &run_dialog)
{
    // Runs before the dialog reads the configuration, and therefore also when the user cancels
    // afterwards.
    config.replace_former_livetiming_host();
    DialogSettings dialog(parent, config);
    if (run_dialog(dialog) != QDialog::Accepted)
        return {};
    const SettingsChange change = apply_settings(config, dialog.data);
    if (change.restart_needed)
        boxes.msg_box(QMessageBox::Warning, tr("Programm-Neustart erforderlich"),
                      tr("Die Einstellungen wurden gespeichert.\n\nDamit die Einstellungen wirksam werden,\n"
                         "bitte das Programm neu starten!"),
                      QMessageBox::Ok, QMessageBox::Ok);
    return change;
}
