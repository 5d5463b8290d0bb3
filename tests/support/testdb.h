#pragma once

#include "database/initdb.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

// A fresh race database in a temporary folder, made by the schema manager, so that the real
// triggers, views and reference rows take part in a test.
class TestDb
{
public:
    // `create` cleared leaves the file missing, for tests of the creation itself. The temporary
    // folder lies in `parent_folder` when one is given (the system's temporary folder otherwise).
    explicit TestDb(bool create = true, const QString &parent_folder = QString());
    ~TestDb();
    TestDb(const TestDb &) = delete;
    TestDb &operator=(const TestDb &) = delete;

    QString path() const;
    QString folder() const;
    // The schema manager of this file; it lives as long as the TestDb.
    InitKovraDatabase &schema();

    // Runs one statement on the schema manager's connection (opened when needed); no rows gives
    // an empty list.
    QList<QVariantList> query(const QString &sql, const QVariantMap &params = {});
    // The first value of the first row, or an invalid QVariant.
    QVariant value(const QString &sql, const QVariantMap &params = {});

    // Opens the file as Qt's default connection (QSQLITE) with the application's settings, the
    // timing tables writable as on the intake's writer; it is closed and removed again by close_default_connection() or the destructor.
    QSqlDatabase open_default_connection();
    void close_default_connection();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<InitKovraDatabase> m_schema;
    bool m_default_open = false;
};
