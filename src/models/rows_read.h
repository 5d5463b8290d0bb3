#pragma once
// Rows a worker read on a connection of its own, which a table model of the window then shows as
// if it had read them itself: the window's thread no longer runs a large read.

#include <QList>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <memory>

class QObject;
class QSqlDriver;

struct RowsRead
{
    QSqlRecord columns;
    QList<QVariantList> rows;
};

// Runs `sql` on the calling thread's connection to its end. Throws KovraDatabaseException when the
// statement fails.
RowsRead read_rows(const QString &sql);

// The driver of the queries below, a child of `owner`.
QSqlDriver *rows_driver(QObject *owner);

// An active query over `rows` that needs no connection: a query model reads it as it reads a
// query of the database. `driver` (from rows_driver) must outlive it.
QSqlQuery rows_query(std::shared_ptr<const RowsRead> rows, const QSqlDriver *driver);
