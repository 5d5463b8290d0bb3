#pragma once
// The device's debug box on the System tab: the newest entry on top, a few lines kept, each cut
// short, so a flood of answers or one huge frame never takes the window for seconds.

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>

class QPlainTextEdit;

class DebugBox
{
public:
    static constexpr int max_lines = 16;
    static constexpr qsizetype debug_max_line_length = 500;

    // `clock` stays the window's: it is read at every entry.
    DebugBox(QPlainTextEdit &box, const std::function<QDateTime()> &clock);

    // Puts `new_text` on top of the box and keeps at most `max_lines` lines, each cut to
    // `debug_max_line_length` characters.
    static void prepend_text(QPlainTextEdit *text_edit, const QString &new_text, int max_lines);
    // One entry about a device answer: the time, `uri`, the answer time and the answer.
    void show_webservice_result_debug_info(const QVariant &result, const QString &uri);
    // A line on top, after the current time.
    void debug_line(const QString &text);

private:
    QPlainTextEdit &m_box;
    const std::function<QDateTime()> &m_clock;
};
