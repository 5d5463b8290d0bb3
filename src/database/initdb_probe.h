#pragma once
// A look into a database file that writes nothing to it. Start-up takes it before the schema
// manager opens the file for writing (which switches it to WAL and adds what it misses), to tell
// an empty file, another program's database and a database of a newer program version apart.

#include <QString>
#include <QStringList>

#include <optional>

struct DatabaseFileContents
{
    // The stored tables.
    QStringList tables;
    // The newest stored schema version; none without the table `schema_version` or without a row.
    std::optional<QString> schema_version;

    bool is_empty() const { return tables.isEmpty(); }
    // Tables, but neither `schema_version` nor any of `own_tables`: another program's database.
    bool is_foreign(const QStringList &own_tables) const;
};

// Throws KovraDatabaseException when the file cannot be read as a database.
DatabaseFileContents read_database_file_contents(const QString &path);
