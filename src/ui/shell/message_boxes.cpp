/*
 * Builds a QMessageBox from the caller's parts, picks its font size, hands it to the prompts to be
 * run and turns the clicked button into a number. Error messages are logged first and then take
 * the same path, unless the silence callback holds them back.
 */
#include "ui/shell/message_boxes.h"

#include "core/helper.h"
#include "ui/shell/userprompts.h"

#include <QDebug>
#include <QLabel>
#include <QPushButton>

namespace {
constexpr int large_font_pt = 14;
constexpr int small_font_pt = 12;
constexpr int small_font_below_width = 1280;
constexpr int long_text_line_breaks = 20;
constexpr int long_text_length = 2024;
constexpr int label_minimum_width = 600;
} // namespace

MessageBoxes::MessageBoxes(UserPrompts &prompts) : m_prompts(prompts) {}

MessageBoxes::MessageBoxes(UserPrompts &prompts, QWidget *window, std::function<int(const QWidget *)> screen_width,
                           std::function<bool()> silent)
    : m_prompts(prompts), m_window(window), m_screen_width(std::move(screen_width)), m_silent(std::move(silent))
{
}

QString MessageBoxes::style_sheet(const QString &text) const
{
    if (!m_window)
        return QStringLiteral("QMessageBox { font-size: %1pt; }").arg(small_font_pt);
    // One condition is enough for the small font. A 1280 px screen with 20 line breaks and 2024
    // characters still gets 14 pt; a 21st line break gives 12 pt. A box with a window needs a
    // callable m_screen_width, since an empty std::function throws.
    const bool small = m_screen_width(m_window) < small_font_below_width
                       || text.count(QLatin1Char('\n')) > long_text_line_breaks || text.size() > long_text_length;
    return QStringLiteral("font-size: %1pt").arg(small ? small_font_pt : large_font_pt);
}

int MessageBoxes::msg_box(QMessageBox::Icon icon, const QString &title, const QString &text,
                          QMessageBox::StandardButtons buttons, QMessageBox::StandardButton default_button,
                          Qt::TextFormat text_format, const QString &extra_button) const
{
    QMessageBox box(m_window);
    box.setIcon(icon);
    box.setWindowTitle(title);
    box.setText(text);
    box.setTextFormat(text_format);
    box.setStandardButtons(buttons);
    box.setDefaultButton(default_button);
    // Null means no extra button; an empty string that is not null would still add one.
    QPushButton *extra = extra_button.isNull() ? nullptr : box.addButton(extra_button, QMessageBox::YesRole);
    // The label is looked up by Qt's internal object name; if it is not found, the box merely
    // keeps its natural width.
    if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        label->setMinimumWidth(label_minimum_width);
    box.setStyleSheet(style_sheet(text));
    m_prompts.run_message_box(box);
    QAbstractButton *clicked = box.clickedButton();
    // This test must precede the comparison with `extra`: without an extra button both pointers
    // are null, and a closed box would return 2.
    if (!clicked)
        return QMessageBox::NoButton;
    // For a button added by text, standardButton gives NoButton, which could not be told from a
    // closed box.
    if (clicked == extra)
        return 2;
    return box.standardButton(clicked);
}

void MessageBoxes::show_error_message(const QString &message, Qt::TextFormat text_format) const
{
    // A failure the user was told about must also leave its trace in "kovra.log".
    qWarning().noquote() << "show_error_message with message: " + message;
    // Boxes without a window have no callback, hence the test before the call.
    if (m_silent && m_silent())
        return;
    const QString timeout = QStringLiteral("Connection to ") + QLatin1String(quistor_default_address);
    // Both fragments are required, so another failure at the same address keeps its own text.
    const bool device_unreachable = message.contains(timeout) && message.contains(QLatin1String(" timed out"));
    msg_box(QMessageBox::Critical, QStringLiteral("Fehler"),
            device_unreachable ? tr("Es besteht keine Verbindung zum Quistor-System") : message, QMessageBox::Ok,
            QMessageBox::Ok, text_format);
}
