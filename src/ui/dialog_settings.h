#pragma once
// The settings dialog, built at run time from the resource form "ui/DialogSettings.ui", and the
// rules by which its answer is stored in the local configuration.

#include <QDialog>
#include <QVariantMap>

#include <functional>

class KovraConfig;
class QComboBox;
class QDialogButtonBox;
class QSpinBox;
class MessageBoxes;

class DialogSettings : public QDialog
{
    Q_OBJECT

public:
    // The language codes of comboBoxLanguage's entries, in their order.
    static const QStringList language_codes;

    // Throws KovraRuntimeException when the form cannot be loaded.
    DialogSettings(QWidget *parent, const KovraConfig &config);

    // Empty until the dialog is accepted; then "debug_mode", "timing_system" (entry captions),
    // "num_neighbors" (number) and "language" (code).
    QVariantMap data;

    QComboBox *comboBoxDebugMode = nullptr;
    QComboBox *comboBoxTimingSystem = nullptr;
    QSpinBox *spinBoxNumNeighbors = nullptr;
    QComboBox *comboBoxLanguage = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

private:
    template <typename T>
    T *child(const char *name) const;
    void fill_data();
};

struct SettingsChange
{
    bool changed = false;
    bool restart_needed = false;
};

// Copies the accepted dialog's answer into the configuration and saves it when anything changed.
SettingsChange apply_settings(KovraConfig &config, const QVariantMap &data);

// The whole settings action: moves a former live-timing address to the current one, runs the
// dialog (`run_dialog` returns QDialog's result code), stores the answer and asks for a restart
// when debug mode or language changed.
SettingsChange edit_settings(QWidget *parent, KovraConfig &config, const MessageBoxes &boxes,
                             const std::function<int(QDialog &)> &run_dialog);
