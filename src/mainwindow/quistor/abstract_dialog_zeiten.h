#pragma once
// The common part of the time dialogs: entering a time by hand and editing the two stamps of a
// time. Stamps are whole 1/10000 s since midnight. The stamp picker shows its stamps through a
// model of src/models/, so these dialogs live in the window layer with the group that opens them,
// not in ui/dialogs.

#include <QDialog>
#include <QVariantMap>

#include <functional>

class MessageBoxes;
class QDialogButtonBox;
class QSpinBox;

// What the dialogs need of the window: its boxes and the way it runs a dialog.
struct DialogZeitenServices
{
    const MessageBoxes &boxes;
    std::function<int(QDialog &)> run_dialog;
};

class AbstractDialogZeiten : public QDialog
{
    Q_OBJECT

public:
    // Empty until Ok; then "startnummer" (absent without a bib box), "zeitstempel_start" and
    // "zeitstempel_ziel".
    QVariantMap data;

    QSpinBox *spinBoxBib = nullptr;
    QSpinBox *spinBoxTimestampStart = nullptr;
    QSpinBox *spinBoxTimestampStop = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    // Fills the start ("start") or finish (any other text) stamp from the picker; the dialog
    // stays open.
    void select_unused_timestamp(const QString &station = QStringLiteral("start"));

protected:
    // Throws KovraRuntimeException when the form cannot be loaded.
    AbstractDialogZeiten(QWidget *parent, const DialogZeitenServices &services, const QString &form);
    void accepted_();
    // A picker button's slot: a database error becomes the error box.
    std::function<void()> picker_slot(const QString &station);

private:
    DialogZeitenServices m_services;
};
