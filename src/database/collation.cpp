#include "database/collation.h"

#include "core/exceptions.h"

#include <QLocale>

#include <sqlite3.h>

namespace {

int compare(void *collator, int length_a, const void *a, int length_b, const void *b)
{
    const QString text_a = QString::fromUtf8(static_cast<const char *>(a), length_a);
    const QString text_b = QString::fromUtf8(static_cast<const char *>(b), length_b);
    return static_cast<const QCollator *>(collator)->compare(text_a, text_b);
}

void destroy(void *collator)
{
    delete static_cast<QCollator *>(collator);
}

} // namespace

namespace KovraCollation {

QCollator collator()
{
    QCollator collator(QLocale(QLocale::German, QLocale::Germany));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

void register_on(sqlite3 *connection)
{
    // One collator per connection: a connection is used by one thread at a time, a collator too.
    auto *collator = new QCollator(KovraCollation::collator());
    const int rc = sqlite3_create_collation_v2(connection, "deutsch", SQLITE_UTF8, collator, compare, destroy);
    if (rc != SQLITE_OK) {
        // SQLite frees the collator through destroy() only once it took it.
        delete collator;
        throw KovraDatabaseException(QStringLiteral("Die Sortierung \"deutsch\" konnte nicht eingerichtet werden: ")
                                     + QString::fromUtf8(sqlite3_errstr(rc)));
    }
}

} // namespace KovraCollation
