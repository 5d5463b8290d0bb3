/*
 * Collects HTML in m_html and moves it to the finished pieces when row() finds the table full;
 * with 2 rows per piece, five rows give 2, 2 and 1.
 */
#include "core/html_pieces.h"

HtmlPieces::HtmlPieces(int rows_per_piece, QString head, QString tail)
    : m_rows_per_piece(rows_per_piece), m_head(std::move(head)), m_tail(std::move(tail)), m_html(m_head)
{
}

void HtmlPieces::begin_table(const QString &head)
{
    m_table_head = head;
    m_rows = 0;
    m_html += head;
}

QString &HtmlPieces::row()
{
    if (m_rows_per_piece > 0 && m_rows == m_rows_per_piece) {
        m_html += QLatin1String("</table>\n") + m_tail;
        m_pieces.append(std::move(m_html));
        m_html = m_head + m_table_head;
        m_rows = 0;
    }
    ++m_rows;
    return m_html;
}

QStringList HtmlPieces::pieces()
{
    m_pieces.append(std::move(m_html));
    // Moves the list out, so the object is spent after this call.
    return std::move(m_pieces);
}
