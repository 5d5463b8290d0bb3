/*
 * Builds the whole table as text in memory and writes it once at the end. A list of headings and a
 * list of row keys grow side by side, the run columns depending on `lauf`; then the heading and
 * each row become one record through `csv_record`, in the order of the keys.
 */
#include "results/ergebnisse_csv.h"

#include "core/file_writer.h"
#include "core/helper.h"

#include <QStringList>

void write_results_csv(const QList<OrderedRecord> &rows, int lauf, const QString &path)
{
    QStringList kopf{QStringLiteral("Klasse"), QStringLiteral("Rang"),    QStringLiteral("Startnummer"),
                     QStringLiteral("Name"),   QStringLiteral("Jahrgang"), QStringLiteral("m/w"),
                     QStringLiteral("Verein"), QStringLiteral("Verband"), QStringLiteral("Code")};
    // The key at a position fills the column whose heading has the same position in `kopf`, so a
    // new column needs an entry in both lists.
    QStringList keys{QStringLiteral("ak"),     QStringLiteral("rang"),     QStringLiteral("startnummer"),
                     QStringLiteral("name"),   QStringLiteral("jahrgang"), QStringLiteral("geschlecht"),
                     QStringLiteral("verein"), QStringLiteral("verband"),  QStringLiteral("code")};
    // With `lauf` 1 the loop never starts; with 3 it adds "Zeit 1" to "Zeit 3".
    for (int n = 1; lauf >= 2 && n <= lauf; ++n) {
        kopf.append(QStringLiteral("Zeit %1").arg(n));
        keys.append(QStringLiteral("zeit_%1").arg(n));
    }
    // A one-run list has no total of its own: its run text stands under "Gesamt".
    kopf.append(QStringLiteral("Gesamt"));
    keys.append(lauf >= 2 ? QStringLiteral("gesamt") : QStringLiteral("zeit_1"));

    const QString zeilenende = QStringLiteral("\r\n");
    QString text = csv_record(kopf, u';') + zeilenende;
    for (const OrderedRecord &row : rows) {
        QStringList felder;
        felder.reserve(keys.size());
        for (const QString &key : keys)
            felder.append(row.value(key).toString());
        text += csv_record(felder, u';') + zeilenende;
    }
    KovraFileWriter::write_file(path, text.toUtf8());
}
