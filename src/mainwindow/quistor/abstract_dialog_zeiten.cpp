/*
 * Gives the time dialogs their shared fields and the way their values get in and out. The
 * constructor loads the form, looks up its fields and ties Ok to the step that copies them into
 * the public data map. A stamp can be typed or taken from a picker, which lists the unused stamps
 * of one station and writes the chosen one into the matching spin box. Picking changes the spin
 * box alone; data follows when the dialog is accepted.
 */
#include "mainwindow/quistor/abstract_dialog_zeiten.h"

#include "core/exceptions.h"
#include "mainwindow/quistor/dialog_timestamp_select.h"
#include "timing/unused_timestamps.h"
#include "ui/dialogs/form_loader.h"
#include "ui/shell/guarded.h"
#include "ui/shell/message_boxes.h"

#include <QDialogButtonBox>
#include <QSpinBox>

namespace {

// The whole range of a day's stamps, whatever the form says.
constexpr int last_stamp_of_day = 863999999;

// The upper end is 24 * 3600 * 10000 - 1, the last ten-thousandth of a second before midnight.
QSpinBox *stamp_box(const QDialog &dialog, const char *name)
{
    auto *box = form_child<QSpinBox>(dialog, name);
    box->setRange(0, last_stamp_of_day);
    return box;
}

} // namespace

AbstractDialogZeiten::AbstractDialogZeiten(QWidget *parent, const DialogZeitenServices &services, const QString &form)
    : QDialog(parent)
    , m_services(services)
{
    load_dialog_form(*this, form);
    // Looked up with plain findChild because a form may lack it; the pointer then stays null and
    // accepted_() leaves the bib out.
    spinBoxBib = findChild<QSpinBox *>("spinBoxBib");
    spinBoxTimestampStart = stamp_box(*this, "spinBoxTimestampStart");
    spinBoxTimestampStop = stamp_box(*this, "spinBoxTimestampStop");
    buttonBox = form_child<QDialogButtonBox>(*this, "buttonBox");
    connect_ok_cancel(*this, *buttonBox);
    connect(this, &QDialog::accepted, this, &AbstractDialogZeiten::accepted_);
}

void AbstractDialogZeiten::accepted_()
{
    data.clear();
    if (spinBoxBib)
        data.insert("startnummer", spinBoxBib->value());
    data.insert("zeitstempel_start", spinBoxTimestampStart->value());
    data.insert("zeitstempel_ziel", spinBoxTimestampStop->value());
}

std::function<void()> AbstractDialogZeiten::picker_slot(const QString &station)
{
    // The station is captured by value because the slot runs long after this call has returned.
    return user_action(m_services.boxes, "select_unused_timestamp", [this, station] { select_unused_timestamp(station); });
}

void AbstractDialogZeiten::select_unused_timestamp(const QString &station)
{
    const bool start = station == QLatin1String("start");
    DataFrame rows;
    try {
        rows = UnusedTimestamps::fetch(station);
    } catch (const KovraRuntimeException &e) {
        m_services.boxes.show_error_message(e.message);
        return;
    }
    // The rows are fetched before the picker is built, so a failed fetch shows its error and opens
    // no dialog.
    DialogTimestampSelect picker(this, rows);
    if (m_services.run_dialog(picker) != QDialog::Accepted)
        return;
    if (!picker.data.contains("selected_row")) {
        m_services.boxes.show_error_message(tr("Es wurde keine Zeile ausgewählt"));
        return;
    }
    // The column is found by name, so selected_row must hold its values in the order of
    // UnusedTimestamps::columns.
    const int column = UnusedTimestamps::columns.indexOf("geraete_zeitstempel");
    const int stamp = picker.data.value("selected_row").toList().value(column).toInt();
    (start ? spinBoxTimestampStart : spinBoxTimestampStop)->setValue(stamp);
}
