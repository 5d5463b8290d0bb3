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

struct GeleseneZeilen
{
    QSqlRecord spalten;
    QList<QVariantList> zeilen;
};

// Runs `sql` on the calling thread's connection to its end. Throws KovraDatabaseException when the
// statement fails.
GeleseneZeilen zeilen_lesen(const QString &sql);

// The driver of the queries below, a child of `besitzer`.
QSqlDriver *zeilen_treiber(QObject *besitzer);

// An active query over `zeilen` that needs no connection: a query model reads it as it reads a
// query of the database. `treiber` (from zeilen_treiber) must outlive it.
QSqlQuery gelesene_abfrage(std::shared_ptr<const GeleseneZeilen> zeilen, const QSqlDriver *treiber);
