#pragma once
// The points-list vocabulary: the list categories, which race category reads which list, and the
// file names of the federation's lists.

#include "core/constants.h"

#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QString>

#include <optional>

struct Punktelisten
{
    // The category texts stored in `dsv_punktelisten.kategorie`.
    struct Kategorie
    {
        static inline const QString DsvAktive = QStringLiteral("DSV Aktive");
        static inline const QString DsvSchueler = QStringLiteral("DSV Schüler");
        static inline const QString DsvKinder = QStringLiteral("DSV Kinder");
        static inline const QString Pistenbuch = QStringLiteral("Pistenbuch");
    };

    // Race category -> the category of the list its points come from; other races have no list.
    static const QMap<Kovra::Rennkategorie, QString> kategorie_mapping;

    struct FilenamePattern
    {
        QString kategorie;
        // Searched anywhere in a path, letter case ignored; captures the year's and the week's digits.
        QRegularExpression pattern;
    };
    // The federation's list categories in the order DSV Aktive, DSV Schüler, DSV Kinder.
    static const QList<FilenamePattern> filename_patterns;

    // The category whose file-name pattern the path matches, with the list's week ("2025KW03" for
    // "DSVA2503.txt"); nothing for any other path.
    struct DsvListe
    {
        QString kategorie;
        QString kalenderwoche;
    };
    static std::optional<DsvListe> dsv_liste(const QString &path);
};
