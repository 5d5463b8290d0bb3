#pragma once
// A long HTML list written as documents of at most a given number of rows of a long table each, so
// that a preview can lay it out piece by piece. A long table goes on in the next document, which
// then begins with that table; the documents joined in order give the list as one.

#include <QString>
#include <QStringList>

class HtmlTeile
{
public:
    // `zeilen_je_teil` 0 writes one document. Every document begins with `anfang` and ends with
    // `ende` (the body's or the whole document's frame).
    HtmlTeile(int zeilen_je_teil, QString anfang, QString ende);

    // The document being written.
    QString &html() { return m_html; }
    // Writes `anfang`, the opening tag of a long table, which a new document repeats.
    void tabelle_beginnen(const QString &anfang);
    // The document to write the next row of the table into; a full one is closed before, so no
    // document ends with an empty table.
    QString &zeile();
    // The documents; the last one is closed with `ende` by the caller's own text.
    QStringList fertig();

private:
    const int m_zeilen_je_teil;
    const QString m_anfang;
    const QString m_ende;
    QStringList m_fertig;
    QString m_html;
    QString m_tabellenanfang;
    int m_zeilen = 0;
};
