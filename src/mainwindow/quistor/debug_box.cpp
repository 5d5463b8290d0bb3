#include "mainwindow/quistor/debug_box.h"

#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

DebugBox::DebugBox(QPlainTextEdit &box, const std::function<QDateTime()> &clock) : m_box(box), m_clock(clock) {}

void DebugBox::prepend_text(QPlainTextEdit *text_edit, const QString &new_text, int max_lines)
{
    // Laying out one very long line takes the window for seconds.
    QStringList lines = new_text.split(QLatin1Char('\n')).mid(0, max_lines);
    for (QString &line : lines)
        if (line.size() > debug_max_line_length)
            line = line.left(debug_max_line_length - 1) + QChar(0x2026);
    // Only the new lines are laid out: answers come several times a second. The box keeps no
    // undo steps of them.
    QTextDocument *document = text_edit->document();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.insertText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    if (document->blockCount() > max_lines) {
        // Positions, not cursor moves: a move lays out the line it starts on, and the oldest
        // lines are the device's longest answers.
        const QTextBlock last_kept = document->findBlockByNumber(max_lines - 1);
        cursor.setPosition(last_kept.position() + last_kept.length() - 1);
        cursor.setPosition(document->characterCount() - 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.endEditBlock();
}

void DebugBox::show_webservice_result_debug_info(const QVariant &result, const QString &uri)
{
    QString entry = m_clock().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) + QStringLiteral("  -  ") + uri
                    + QStringLiteral("  -  ");
    const QVariantMap answer = result.toMap();
    if (result.typeId() == QMetaType::QVariantMap && answer.contains(QStringLiteral("elapsed"))
        && answer.contains(QStringLiteral("r"))) {
        // The answer time in seconds, shown with two truncated decimals; the epsilon keeps 1.23
        // from becoming 1.22 through its binary form.
        const auto centis = static_cast<qint64>(std::floor(answer.value(QStringLiteral("elapsed")).toDouble() * 100 + 1e-6));
        entry += QStringLiteral("Responsezeit: %1.%2s\n")
                     .arg((centis / 100) % 60, 2, 10, QLatin1Char('0'))
                     .arg(centis % 100, 2, 10, QLatin1Char('0'));
        const QVariant data = answer.value(QStringLiteral("r"));
        const QString data_text = data.typeId() == QMetaType::QVariantMap
                                      ? QString::fromUtf8(QJsonDocument::fromVariant(data).toJson(QJsonDocument::Compact))
                                      : data.toString();
        entry += data_text + QLatin1Char('\n');
    } else if (result.typeId() == QMetaType::QString) {
        entry += result.toString() + QLatin1Char('\n');
    } else {
        entry += QString::fromLatin1(result.typeName() ? result.typeName() : "None") + QLatin1Char('\n');
    }
    prepend_text(&m_box, entry, max_lines);
}

void DebugBox::debug_line(const QString &text)
{
    prepend_text(&m_box, m_clock().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) + QStringLiteral("  -  ") + text,
                 max_lines);
}
