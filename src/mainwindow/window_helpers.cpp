/*
 * Small helpers without state of their own, shared by the window's groups: cleaning file names,
 * marking the label of an unset choice box, raising a test error and gathering what printing needs
 * from the window's services.
 */
#include "mainwindow/window_helpers.h"

#include "core/exceptions.h"
#include "core/helper.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/windowseams.h"
#include "ui/palettes.h"

#include <QComboBox>
#include <QLabel>

namespace WindowHelpers {

QString sanitize_filename(const QString &filename)
{
    QString cleaned = filename;
    cleaned.remove(QLatin1Char('"')).remove(QLatin1Char('\'')).replace(QLatin1Char('/'), QLatin1Char('_'));
    return cleaned;
}

void combobox_adjust_label_styling(QComboBox *combo_box)
{
    const QVariant data = combo_box->currentData();
    // A missing value and 0 both become -1, so they count as unset like other values below 1: data
    // 0 turns the label red, data 7 does not.
    const int value = data.isValid() && data.toInt() != 0 ? data.toInt() : -1;
    QWidget *parent = combo_box->parentWidget();
    if (!parent)
        return;
    // The label is found by name alone: "comboBoxUrkundenWettkampf" leads to
    // "labelUrkundenWettkampf" below the box's parent. Renaming one of the two ends the marking
    // without an error.
    const QString label_name = combo_box->objectName().replace(QLatin1String("comboBox"), QLatin1String("label"));
    auto *label = parent->findChild<QLabel *>(label_name);
    if (!label)
        return;
    if (value < 1) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, CurrentTheme::theme().RED);
        label->setPalette(palette);
    } else {
        // An empty palette drops the red and lets the label inherit its colours again, so it
        // follows a theme change.
        label->setPalette(QPalette());
    }
}

void trigger_error(const MessageBoxes &boxes)
{
    boxes.show_error_message(tr("Nach dem Klick auf \"OK\" wird zu Testzwecken ein Programmfehler ausgelöst, der im Log "
                                "auftauchen sollte."));
    throw KovraApplicationError(tr("Dies ist ein absichtlich ausgelöster Fehler"));
}

PrintJob::Environment print_environment(const WindowServices &services, QThreadPool &pool)
{
    // The function captures the seams object itself by reference, so that object must outlive the
    // environment returned here.
    WindowSeams &seams = services.seams;
    return {services.window, pool, services.boxes, [&seams](QDialog &dialog) { return seams.run_dialog(dialog); },
            services.show_status, services.closing};
}

} // namespace WindowHelpers
