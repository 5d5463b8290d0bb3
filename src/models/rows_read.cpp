/*
 * Copies a query's whole result into memory and later replays it as an ordinary QSqlQuery, with a
 * small driver and result class in place of a database. read_rows fills the copy on the calling
 * thread; rows_query then wraps it in a result that answers by row index. The rows are shared and
 * const, so the copy lives as long as a query still uses it.
 */
#include "models/rows_read.h"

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
    QSqlResult *createResult() const override { return nullptr; }
};

class ZeilenErgebnis : public QSqlResult
{
public:
    ZeilenErgebnis(const QSqlDriver *driver, std::shared_ptr<const RowsRead> rows)
        : QSqlResult(driver), m_zeilen(std::move(rows))
    {
        // QSqlQuery moves only through an active result; nothing is executed here that would set
        // this.
        setSelect(true);
        setActive(true);
        setAt(QSql::BeforeFirstRow);
    }

protected:
    // Needs a current row: at() is a valid index only after a successful fetch.
    QVariant data(int field) override { return m_zeilen->rows.at(at()).value(field); }
    bool isNull(int field) override { return data(field).isNull(); }
    bool reset(const QString &) override { return false; }
    bool fetch(int row) override
    {
        if (row < 0 || row >= m_zeilen->rows.size())
            return false;
        setAt(row);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    // Without rows this is fetch(-1), which fails as it should.
    bool fetchLast() override { return fetch(int(m_zeilen->rows.size()) - 1); }
    int size() override { return int(m_zeilen->rows.size()); }
    int numRowsAffected() override { return -1; }
    QSqlRecord record() const override { return m_zeilen->columns; }

private:
    const std::shared_ptr<const RowsRead> m_zeilen;
};

} // namespace

RowsRead read_rows(const QString &sql)
{
    QSqlQuery query = KovraDatabase::read_query();
    query.setForwardOnly(true);
    if (!query.exec(sql))
        throw KovraDatabaseException(database_error_text(query.lastError()));
    RowsRead gelesen;
    gelesen.columns = query.record();
    const int columns = gelesen.columns.count();
    while (query.next()) {
        QVariantList zeile;
        zeile.reserve(columns);
        for (int i = 0; i < columns; ++i)
            zeile.append(query.value(i));
        gelesen.rows.append(std::move(zeile));
    }
    // next() also returns false on an error midway; without this check a broken read would pass
    // for a shorter result.
    if (query.lastError().isValid())
        throw KovraDatabaseException(database_error_text(query.lastError()));
    return gelesen;
}

QSqlDriver *rows_driver(QObject *owner)
{
    return new ZeilenTreiber(owner);
}

QSqlQuery rows_query(std::shared_ptr<const RowsRead> rows, const QSqlDriver *driver)
{
    // The query takes ownership of the result, but not of the driver.
    return QSqlQuery(new ZeilenErgebnis(driver, std::move(rows)));
}
