#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

// Points HOME and the XDG folders at a fresh temporary directory for its lifetime, so that
// QStandardPaths (data folder, documents folder) never reaches the user's real folders.
// The previous environment comes back when the object is destroyed.
class TempDataFolder
{
public:
    TempDataFolder();
    ~TempDataFolder();
    TempDataFolder(const TempDataFolder &) = delete;
    TempDataFolder &operator=(const TempDataFolder &) = delete;

    QString home() const;
    // The per-user data folder of the program ("Velmor" under the data location).
    QString dataFolder() const;
    // The program's folder in the documents location.
    QString documentsFolder() const;

private:
    QTemporaryDir m_dir;
    QMap<QByteArray, QByteArray> m_saved;
    QList<QByteArray> m_unset;
};
