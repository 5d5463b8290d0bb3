/*
 * Keeps the device's debug box up to date and holds small helpers for sounds, filenames, label
 * colours and a deliberate test error. A web service answer is turned into one text entry, stamped
 * with the window's clock, and put on top of the box's text, which is then cut to a fixed number
 * of lines. The helpers stand apart from that path and from each other: each works on its argument
 * or on one member of the window.
 */
#include "mainwindow/mainwindow.h"

#include "core/exceptions.h"
#include "core/helper.h"
#include "ui/form/mainwindow_form.h"
#include "ui/palettes.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>

#include <cmath>

namespace {
// Line limit of the device's debug box.
constexpr int quistor_debug_max_lines = 16;
} // namespace

// The new text goes on top, so cutting at max_lines drops the oldest lines. The box's text is
// itself the store: it is read back, cut and set again as a whole.
void MainWindow::prepend_text(QPlainTextEdit *text_edit, const QString &new_text, int max_lines)
{
    // Laying out one very long line takes the window for seconds.
    QStringList lines = (new_text + QLatin1Char('\n') + text_edit->toPlainText()).split(QLatin1Char('\n'));
    lines = lines.mid(0, max_lines);
    // The ellipsis takes the last place, so a shortened line is exactly debug_max_line_length
    // characters long.
    for (QString &line : lines)
        if (line.size() > debug_max_line_length)
            line = line.left(debug_max_line_length - 1) + QChar(0x2026);
    text_edit->setPlainText(lines.join(QLatin1Char('\n')));
}

void MainWindow::show_webservice_result_debug_info(const QVariant &result, const QString &uri)
{
    QString entry = m_seams.clock().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) + QStringLiteral("  -  ") + uri
                    + QStringLiteral("  -  ");
    const QVariantMap answer = result.toMap();
    // Both keys are required. A map that lacks one of them falls through to the last branch and
    // shows its type name alone.
    if (result.typeId() == QMetaType::QVariantMap && answer.contains(QStringLiteral("elapsed"))
        && answer.contains(QStringLiteral("r"))) {
        // The answer time in seconds, shown with two truncated decimals; the epsilon keeps 1.23
        // from becoming 1.22 through its binary form.
        const auto centis = static_cast<qint64>(std::floor(answer.value(QStringLiteral("elapsed")).toDouble() * 100 + 1e-6));
        // An elapsed value of 1.23 gives 123 centis and prints as "01.23s".
        entry += QStringLiteral("Responsezeit: %1.%2s\n")
                     .arg((centis / 100) % 60, 2, 10, QLatin1Char('0'))
                     .arg(centis % 100, 2, 10, QLatin1Char('0'));
        const QVariant data = answer.value(QStringLiteral("r"));
        // Compact JSON has no line breaks, so a map uses up one line of the box before its length
        // is cut.
        const QString data_text = data.typeId() == QMetaType::QVariantMap
                                      ? QString::fromUtf8(QJsonDocument::fromVariant(data).toJson(QJsonDocument::Compact))
                                      : data.toString();
        entry += data_text + QLatin1Char('\n');
    } else if (result.typeId() == QMetaType::QString) {
        entry += result.toString() + QLatin1Char('\n');
    } else {
        // An invalid variant has no type name; it shows as "None".
        entry += QString::fromLatin1(result.typeName() ? result.typeName() : "None") + QLatin1Char('\n');
    }
    prepend_text(m_form->plainTextEditQuistorSystem, entry, quistor_debug_max_lines);
}

void MainWindow::play_sound(const QString &sound)
{
    // An unknown sound name is passed over silently, and the lookup adds no entry to the map.
    const auto it = m_soundfiles.constFind(sound);
    if (it != m_soundfiles.cend())
        m_seams.sound->play(it.value());
}

QString MainWindow::sanitize_filename(const QString &filename)
{
    QString cleaned = filename;
    cleaned.remove(QLatin1Char('"')).remove(QLatin1Char('\'')).replace(QLatin1Char('/'), QLatin1Char('_'));
    return cleaned;
}

void MainWindow::combobox_adjust_label_styling(QComboBox *combo_box)
{
    const QVariant data = combo_box->currentData();
    // No selection, data that is not a number and 0 end up as -1, which colours the label below.
    const int value = data.isValid() && data.toInt() != 0 ? data.toInt() : -1;
    QWidget *parent = combo_box->parentWidget();
    if (!parent)
        return;
    // Works by naming convention: comboBoxX looks for labelX below the same parent. Renaming one
    // of the two in the form silently ends the colouring.
    const QString label_name = combo_box->objectName().replace(QLatin1String("comboBox"), QLatin1String("label"));
    auto *label = parent->findChild<QLabel *>(label_name);
    if (!label)
        return;
    if (value < 1) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, CurrentTheme::theme().RED);
        label->setPalette(palette);
    } else {
        // An empty palette removes the red set earlier, so the label inherits its colours again.
        label->setPalette(QPalette());
    }
}

void MainWindow::trigger_error()
{
    m_boxes.show_error_message(tr("Nach dem Klick auf \"OK\" wird zu Testzwecken ein Programmfehler ausgelöst, der im Log "
                          "auftauchen sollte."));
    throw KovraApplicationError(tr("Dies ist ein absichtlich ausgelöster Fehler"));
}
