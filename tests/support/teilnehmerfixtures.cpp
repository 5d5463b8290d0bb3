/*
 * Builds the list from the row number alone, so equal arguments give identical bytes.
 */
#include "support/teilnehmerfixtures.h"

namespace TeilnehmerFixtures {

QByteArray generated_csv(int rows, bool bibs)
{
    QByteArray csv = bibs ? "Name;Vorname;Jahrgang;Geschlecht;Verein;Startnummer\n"
                          : "Name;Vorname;Jahrgang;Geschlecht;Verein\n";
    csv.reserve(rows * 52);
    for (int i = 0; i < rows; ++i) {
        csv += "Läufer" + QByteArray::number(i) + ";Vorname" + QByteArray::number(i % 97) + ";"
               + QByteArray::number(1960 + i % 60) + (i % 2 ? ";w;" : ";m;") + "SC Verein " + QByteArray::number(i % 311);
        // Bibs start at 1 and wrap: row 9998 gets 9999, and row 9999 gets 1 again.
        if (bibs)
            csv += ";" + QByteArray::number(i % 9999 + 1);
        csv += "\n";
    }
    return csv;
}

} // namespace TeilnehmerFixtures
