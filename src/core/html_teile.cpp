/*
 * Gathers HTML in m_html and, once a table has its full count, closes it, stores the document and
 * starts another with the same opening.
 */
#include "core/html_teile.h"

HtmlTeile::HtmlTeile(int zeilen_je_teil, QString anfang, QString ende)
    : m_zeilen_je_teil(zeilen_je_teil), m_anfang(std::move(anfang)), m_ende(std::move(ende)), m_html(m_anfang)
{
}

void HtmlTeile::tabelle_beginnen(const QString &anfang)
{
    m_tabellenanfang = anfang;
    m_zeilen = 0;
    m_html += anfang;
}

QString &HtmlTeile::zeile()
{
    if (m_zeilen_je_teil > 0 && m_zeilen == m_zeilen_je_teil) {
        m_html += QLatin1String("</table>\n") + m_ende;
        m_fertig.append(std::move(m_html));
        m_html = m_anfang + m_tabellenanfang;
        m_zeilen = 0;
    }
    ++m_zeilen;
    // Each call counts as one row, so the caller must append exactly one before calling again.
    return m_html;
}

QStringList HtmlTeile::fertig()
{
    m_fertig.append(std::move(m_html));
    return std::move(m_fertig);
}
