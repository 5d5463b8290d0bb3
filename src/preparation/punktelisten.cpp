/*
 * Holds the tables that connect race categories and file names with the categories of points
 * lists, and reads category and week from a path. `dsv_liste` tries the file-name patterns in turn
 * and takes the first that matches. Pistenbuch lists have no pattern, so they are not recognised
 * by their name.
 */
#include "preparation/punktelisten.h"

using Kovra::Rennkategorie;

const QMap<Rennkategorie, QString> Punktelisten::kategorie_mapping{
    {Rennkategorie::DsvPunkterennen, Kategorie::DsvAktive},
    {Rennkategorie::DsvSchuelerpunkteKat1, Kategorie::DsvSchueler},
    {Rennkategorie::DsvSchuelerpunkteKat2, Kategorie::DsvSchueler},
    {Rennkategorie::DsvSchuelerpunkteKat3, Kategorie::DsvSchueler},
    {Rennkategorie::DsvU12KidsCross, Kategorie::DsvKinder},
    {Rennkategorie::PistenbuchDe, Kategorie::Pistenbuch},
};

namespace {

QRegularExpression list_pattern(const char *prefix)
{
    // The pattern is tied to the end of the path only, so folders may precede the name.
    // "DSVSA2503.txt" does not match the prefix "DSVA", so the order of the patterns does not
    // decide the result.
    return QRegularExpression(QStringLiteral("%1(\\d{2})(\\d{2})\\.txt$").arg(QLatin1String(prefix)),
                              QRegularExpression::CaseInsensitiveOption);
}

} // namespace

const QList<Punktelisten::FilenamePattern> Punktelisten::filename_patterns{
    {Kategorie::DsvAktive, list_pattern("DSVA")},
    {Kategorie::DsvSchueler, list_pattern("DSVSA")},
    {Kategorie::DsvKinder, list_pattern("DSVKA")},
};

std::optional<Punktelisten::DsvListe> Punktelisten::dsv_liste(const QString &path)
{
    for (const FilenamePattern &p : filename_patterns) {
        const QRegularExpressionMatch match = p.pattern.match(path);
        if (match.hasMatch())
            return DsvListe{p.kategorie, QStringLiteral("20%1KW%2").arg(match.captured(1), match.captured(2))};
    }
    return std::nullopt;
}
