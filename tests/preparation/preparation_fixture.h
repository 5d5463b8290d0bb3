#pragma once
// A race database with small builders for events, races, groups, competitors, starters and
// times, opened as the program's default connection.

#include "support/testdb.h"

#include <QString>
#include <QVariant>

#include <functional>

// The German text of the program error the call throws; "" when it throws none.
QString message_of(const std::function<void()> &call);
// Answers every question of an operation with yes.
inline bool agree(const QString &, const QString &)
{
    return true;
}

class PreparationFixture
{
public:
    PreparationFixture();

    int event(const QString &name = QStringLiteral("Cup"), const QVariant &von = QStringLiteral("2025-01-10"),
              const QVariant &bis = QStringLiteral("2025-01-12"));
    int race(int event_id, int laeufe = 1, int modus = 8, const QString &name = QStringLiteral("Slalom"),
             const QVariant &disziplin = QStringLiteral("SL"));
    // A group of the race; the long name is the short one unless given.
    int group(int race_id, const QString &kurz, const QString &geschlecht, int von, int bis, int order_a,
              const QVariant &staerke = QVariant(), bool active = true, const QString &lang = QString());
    int competitor(int event_id, const QString &name, const QString &geschlecht = QStringLiteral("w"),
                   int jahrgang = 2000, const QString &verein = QStringLiteral("SC Berg"),
                   const QVariant &verband = QVariant(), const QVariant &code = QVariant());
    // A starter with an assigned group, bib and points as given.
    int starter(int race_id, int competitor_id, const QVariant &group_id = QVariant(),
                const QVariant &startnummer = QVariant(), const QVariant &punkte = QVariant());
    // A competitor of the race's event and its starter in one go.
    int runner(int race_id, const QString &name, const QVariant &group_id = QVariant(),
               const QVariant &startnummer = QVariant(), const QVariant &punkte = QVariant(),
               const QString &geschlecht = QStringLiteral("w"));
    // A run time in hundredths with its state.
    void time(int starter_id, int lauf, const QVariant &hundredths, const QString &gueltig = QStringLiteral("OK"));

    QVariant value(const QString &sql, const QVariantMap &params = {});
    QVariantList column(const QString &sql, const QVariantMap &params = {});
    void exec(const QString &sql, const QVariantMap &params = {});

    TestDb db;
};
