/*
 * Copies the result of a statement into memory and plays it back through Qt's SQL classes without
 * a connection. `zeilen_lesen` does the reading; `gelesene_abfrage` then wraps the rows in a
 * result object that belongs to a driver from `zeilen_treiber`. The rows are shared and constant,
 * so copies of the query can use them together.
 */
#include "models/gelesene_zeilen.h"

#include "core/error_text.h"
#include "core/exceptions.h"
#include "database/database.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlResult>

namespace {

// Knows the size of its results, so a query model takes all rows at once instead of in steps.
class ZeilenTreiber : public QSqlDriver
{
public:
    using QSqlDriver::QSqlDriver;
    bool hasFeature(DriverFeature feature) const override { return feature == QuerySize; }
    bool open(const QString &, const QString &, const QString &, const QString &, int, const QString &) override
    {
        return false;
    }
    void close() override {}
    // Results are not made through the driver: `gelesene_abfrage` builds them directly.
    QSqlResult *createResult() const override { return nullptr; }
};

class ZeilenErgebnis : public QSqlResult
{
public:
    ZeilenErgebnis(const QSqlDriver *treiber, std::shared_ptr<const GeleseneZeilen> zeilen)
        : QSqlResult(treiber), m_zeilen(std::move(zeilen))
    {
        // A query moves through its result only when that is active and a select; starting before
        // the first row makes the first `next()` land on row 0.
        setSelect(true);
        setActive(true);
        setAt(QSql::BeforeFirstRow);
    }

protected:
    QVariant data(int field) override { return m_zeilen->zeilen.at(at()).value(field); }
    bool isNull(int field) override { return data(field).isNull(); }
    bool reset(const QString &) override { return false; }
    bool fetch(int row) override
    {
        // For an empty result `fetchLast` asks for row -1 and is turned away here.
        if (row < 0 || row >= m_zeilen->zeilen.size())
            return false;
        setAt(row);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    bool fetchLast() override { return fetch(int(m_zeilen->zeilen.size()) - 1); }
    int size() override { return int(m_zeilen->zeilen.size()); }
    int numRowsAffected() override { return -1; }
    QSqlRecord record() const override { return m_zeilen->spalten; }

private:
    const std::shared_ptr<const GeleseneZeilen> m_zeilen;
};

} // namespace

GeleseneZeilen zeilen_lesen(const QString &sql)
{
    QSqlQuery query = KovraDatabase::read_query();
    // Must precede `exec`. The rows are copied below, so the driver need not keep them for going
    // back.
    query.setForwardOnly(true);
    if (!query.exec(sql))
        throw KovraDatabaseException(database_error_text(query.lastError()));
    GeleseneZeilen gelesen;
    // Taken before the loop, so the columns are known even when no row comes.
    gelesen.spalten = query.record();
    const int spalten = gelesen.spalten.count();
    while (query.next()) {
        QVariantList zeile;
        zeile.reserve(spalten);
        for (int i = 0; i < spalten; ++i)
            zeile.append(query.value(i));
        gelesen.zeilen.append(std::move(zeile));
    }
    // `next()` returns false at the end and on a failure alike; this check keeps a partial read
    // from passing as a complete one.
    if (query.lastError().isValid())
        throw KovraDatabaseException(database_error_text(query.lastError()));
    return gelesen;
}

QSqlDriver *zeilen_treiber(QObject *besitzer)
{
    return new ZeilenTreiber(besitzer);
}

QSqlQuery gelesene_abfrage(std::shared_ptr<const GeleseneZeilen> zeilen, const QSqlDriver *treiber)
{
    // The query takes ownership of the result.
    return QSqlQuery(new ZeilenErgebnis(treiber, std::move(zeilen)));
}
