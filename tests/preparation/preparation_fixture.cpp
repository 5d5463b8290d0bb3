/*
 * Turns builder calls into rows of the race database and hands back their ids, so that a test can
 * chain them: an event's id goes into a race, the race's into a group or a starter. Builders that
 * return an id end their insert in RETURNING id and run it through value(), which reads that one
 * field. The statements go to the default connection opened by the constructor, so the fixture has
 * to exist before the code under test touches the database.
 */
#include "preparation_fixture.h"

#include "core/exceptions.h"
#include "database/database.h"

QString message_of(const std::function<void()> &call)
{
    try {
        call();
    } catch (const KovraError &error) {
        return error.message;
    }
    // An empty text stands for a call that returned normally. An exception that is no KovraError
    // is not caught here and reaches the test.
    return QString();
}

PreparationFixture::PreparationFixture()
{
    db.open_default_connection();
}

QVariant PreparationFixture::value(const QString &sql, const QVariantMap &params)
{
    return KovraDatabase::select_one_field(sql, params);
}

QVariantList PreparationFixture::column(const QString &sql, const QVariantMap &params)
{
    // A select without a value becomes an empty list, so callers can loop over the result or
    // compare it without a check.
    return KovraDatabase::select(sql, params).value_or(QVariantList());
}

void PreparationFixture::exec(const QString &sql, const QVariantMap &params)
{
    KovraDatabase::exec(sql, params);
}

int PreparationFixture::event(const QString &name, const QVariant &von, const QVariant &bis)
{
    return value("INSERT INTO veranstaltungen (bezeichnung, ort, datum_von, datum_bis) VALUES (:n, 'Oberdorf', :von, :bis)"
                 " RETURNING id",
                 {{":n", name}, {":von", von}, {":bis", bis}})
        .toInt();
}

int PreparationFixture::race(int event_id, int laeufe, int modus, const QString &name, const QVariant &disziplin)
{
    return value("INSERT INTO wettkaempfe (veranstaltungs_id, name, disziplin, laeufe, modus) VALUES (:e, :n, :d, :l, :m)"
                 " RETURNING id",
                 {{":e", event_id}, {":n", name}, {":d", disziplin}, {":l", laeufe}, {":m", modus}})
        .toInt();
}

int PreparationFixture::group(int race_id, const QString &kurz, const QString &geschlecht, int von, int bis,
                              int order_a, const QVariant &staerke, bool active, const QString &lang)
{
    return value("INSERT INTO wettkampf_altersklassen (wettkampf_id, altersklasse, altersklasse_kurz, geschlecht,"
                 " alter_von, alter_bis, startreihenfolge_a, relative_staerke, active)"
                 " VALUES (:r, :lang, :kurz, :g, :von, :bis, :a, :s, :active) RETURNING id",
                 {{":r", race_id}, {":lang", lang.isEmpty() ? kurz : lang}, {":kurz", kurz}, {":g", geschlecht},
                  {":von", von}, {":bis", bis}, {":a", order_a}, {":s", staerke}, {":active", active ? 1 : 0}})
        .toInt();
}

int PreparationFixture::competitor(int event_id, const QString &name, const QString &geschlecht, int jahrgang,
                                   const QString &verein, const QVariant &verband, const QVariant &code)
{
    return value("INSERT INTO wettkaempfer (veranstaltungs_id, name, vorname, geschlecht, jahrgang, verein, verband, code)"
                 " VALUES (:e, :n, 'Vor', :g, :j, :v, :vb, :c) RETURNING id",
                 {{":e", event_id}, {":n", name}, {":g", geschlecht}, {":j", jahrgang}, {":v", verein},
                  {":vb", verband}, {":c", code}})
        .toInt();
}

int PreparationFixture::starter(int race_id, int competitor_id, const QVariant &group_id, const QVariant &startnummer,
                                const QVariant &punkte)
{
    const int id = value("INSERT INTO starter (wettkampf_id, wettkaempfer_id, startnummer, punkte)"
                         " VALUES (:r, :c, :b, :p) RETURNING id",
                         {{":r", race_id}, {":c", competitor_id}, {":b", startnummer}, {":p", punkte}})
                       .toInt();
    // The group is written after the insert, so it is the value that stands in the end. An invalid
    // QVariant skips the update and leaves the column as the insert left it.
    if (group_id.isValid())
        exec("UPDATE starter SET wettkampf_altersklassen_id = :g WHERE id = :id", {{":g", group_id}, {":id", id}});
    return id;
}

int PreparationFixture::runner(int race_id, const QString &name, const QVariant &group_id, const QVariant &startnummer,
                               const QVariant &punkte, const QString &geschlecht)
{
    // The event is read from the race, so the race must exist already and the new competitor
    // belongs to the race's own event.
    const int event_id = value("SELECT veranstaltungs_id FROM wettkaempfe WHERE id = :r", {{":r", race_id}}).toInt();
    return starter(race_id, competitor(event_id, name, geschlecht), group_id, startnummer, punkte);
}

void PreparationFixture::time(int starter_id, int lauf, const QVariant &hundredths, const QString &gueltig)
{
    const int race_id = value("SELECT wettkampf_id FROM starter WHERE id = :s", {{":s", starter_id}}).toInt();
    // Starters and runs get different start stamps as long as the run number stays below 1000:
    // starter 2 in run 1 starts at 360002001.
    const qint64 start = 360000000 + qint64(starter_id) * 1000 + lauf;
    // A hundredth counts 100 in the stamps: 4600 puts the finish 460000 after the start. An
    // invalid time leaves the finish NULL.
    exec("INSERT INTO zeiten (starter_id, wettkampf_id, lauf_nr, zeitstempel_start, zeitstempel_ziel, gueltig)"
         " VALUES (:s, :r, :l, :start, :ziel, :g)",
         {{":s", starter_id}, {":r", race_id}, {":l", lauf}, {":start", start},
          {":ziel", hundredths.isValid() ? QVariant(start + hundredths.toLongLong() * 100) : QVariant()},
          {":g", gueltig}});
}
