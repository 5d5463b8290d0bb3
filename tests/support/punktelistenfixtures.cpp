/*
 * Builds fixed-width points lists by padding fields to their columns and joining the lines, and
 * wraps given contents as ZIP members through ZipFixtures.
 */
#include "support/punktelistenfixtures.h"

#include "support/zipfixtures.h"

#include <QStringEncoder>

namespace PunktelistenFixtures {

namespace {

QString cell(const QString &text, int width)
{
    // The last argument cuts text that is too long, so a long name can't shift the columns after
    // it.
    return text.leftJustified(width, u' ', true);
}

} // namespace

QString line(const Row &row, int id_length)
{
    // The id is cut or padded to its own width first, then padded to 10 columns: 100001 stays
    // whole with length 6 but becomes 10000 with length 5.
    return cell(cell(QString::number(row.id), id_length), 10) + cell(row.name, 20) + cell(row.vorname, 14)
           + cell(row.jahrgang, 10) + cell(row.verein, 30) + cell(row.verband, 12) + cell(row.punkte, 9)
           + row.geschlecht;
}

QString trailer(const QString &vorname, int id_length)
{
    // Trimming drops the blanks that the empty fields leave after the last text.
    return line({1000, QStringLiteral("ENDE"), vorname, {}, {}, {}, {}, {}}, id_length).trimmed();
}

QString generated_list(int count)
{
    QStringList lines;
    // Points run from 10.00 at row 0 to 99.90 at row 899 and then start over.
    for (int i = 0; i < count; ++i)
        lines << line({10001 + i, QStringLiteral("Name%1").arg(i), QStringLiteral("Vorname%1").arg(i),
                       QString::number(1990 + i % 20), QStringLiteral("SC Verein %1").arg(i % 50),
                       QStringLiteral("BSV"), QString::number(10 + (i % 900) / 10.0, 'f', 2),
                       i % 2 ? QStringLiteral("M") : QStringLiteral("F")});
    lines << trailer();
    return lines.join(u'\n') + u'\n';
}

QByteArray pistenbuch_list(const QString &week)
{
    const QString text = line({100001, "Müller", "Anna", "2012", "SC Quernau", "RKM", "", "w"}, 6) + "\r\n"
                         + line({100002, "Berg", "Paul", "2011", "TSV Berg", "", "", "m"}, 6) + "\r\n"
                         + trailer(week, 6) + "\r\n";
    QStringEncoder encoder("windows-1252");
    return encoder.encode(text);
}

QByteArray zip(const QList<QPair<QString, QByteArray>> &members)
{
    QList<QPair<QString, ZipFixtures::Content>> deflated;
    for (const auto &[name, content] : members)
        deflated.append({name, {{content}}});
    return ZipFixtures::zip(deflated);
}

} // namespace PunktelistenFixtures
