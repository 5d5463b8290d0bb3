/*
 * Redirects the process environment to a temporary directory and later puts it back. The
 * constructor must save the old values before it overwrites them, and the object must exist before
 * anything looks up a standard path.
 */
#include "support/tempdatafolder.h"

#include "core/app_context.h"

#include <QDir>

namespace {
// A variable set in the constructor must also be listed here, or its old value is not restored.
const QList<QByteArray> kVariables = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                      "XDG_DOCUMENTS_DIR", "XDG_RUNTIME_DIR"};
}

TempDataFolder::TempDataFolder()
{
    Q_ASSERT(m_dir.isValid());
    for (const QByteArray &name : kVariables) {
        // Set and unset are kept apart, so a variable that was set but empty comes back empty
        // instead of being removed.
        if (qEnvironmentVariableIsSet(name.constData()))
            m_saved.insert(name, qgetenv(name.constData()));
        else
            m_unset.append(name);
    }
    const QString root = m_dir.path();
    for (const char *sub : {"data", "config", "cache", "Documents", "runtime"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    // Qt expects a runtime directory that only its owner can access.
    QFile::setPermissions(root + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
    qputenv("XDG_CACHE_HOME", (root + "/cache").toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (root + "/Documents").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + "/runtime").toUtf8());
}

TempDataFolder::~TempDataFolder()
{
    for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it)
        qputenv(it.key().constData(), it.value());
    for (const QByteArray &name : m_unset)
        qunsetenv(name.constData());
}

QString TempDataFolder::home() const
{
    return m_dir.path();
}

QString TempDataFolder::dataFolder() const
{
    return DataFolders::data_path();
}

QString TempDataFolder::documentsFolder() const
{
    return DataFolders::user_data_path();
}
