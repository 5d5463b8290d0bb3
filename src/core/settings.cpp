/*
 * Reads and writes the typed configuration keys on the KovraConfig passed in, which holds the
 * values; the code here keeps no state. Number and truth-value getters answer with the key's
 * default when the option is absent and otherwise leave the conversion to the config's readers.
 * Texts and moments pass through raw(), which puts the default text in place of a missing option.
 * The setters write numbers and truth values in the form default_text() gives, so stored and
 * default texts can be compared.
 */
#include "core/settings.h"

#include "core/config.h"

namespace settings {

namespace {

// Takes a key of whatever value type, since section and name are plain strings in all of them.
QString section_of(const auto &key)
{
    return QString::fromLatin1(key.section);
}

QString name_of(const auto &key)
{
    return QString::fromLatin1(key.name);
}

bool configured(const KovraConfig &config, const auto &key)
{
    return config.has_option(section_of(key), name_of(key));
}

QString default_text(const Key<QString> &key)
{
    return QString::fromUtf8(key.fallback);
}

QString default_text(const Key<QDateTime> &key)
{
    return QString::fromUtf8(key.fallback);
}

QString default_text(const Key<int> &key)
{
    return QString::number(key.fallback);
}

QString default_text(const Key<bool> &key)
{
    return key.fallback ? QStringLiteral("1") : QStringLiteral("0");
}

// Asks the config only after configured() said yes, so a missing option yields the default:
// `theme` without an entry gives "0".
QString raw(const KovraConfig &config, const auto &key)
{
    return configured(config, key) ? config.get(section_of(key), name_of(key)) : default_text(key);
}

template <class T>
Listed listing(const Key<T> &key)
{
    return {section_of(key), name_of(key), default_text(key)};
}

constexpr Key<QString> kServiceHosts[] = {velmor_livetiming::host, velmor_download::host, meldesystem_rkm::host};

} // namespace

namespace webservice {

// Compares the whole section name, case included. "VelmorDownload" matches the second entry and
// gets that key's default when unset; an unlisted name goes straight to the config.
QString host(const KovraConfig &config, const QString &service)
{
    for (const Key<QString> &key : kServiceHosts)
        if (service == QLatin1String(key.section))
            return get(config, key);
    return config.get(service, QStringLiteral("host"));
}

std::optional<QString> basic_auth(const KovraConfig &config, const QString &service)
{
    const QString key = QString::fromLatin1(basic_auth_key);
    // Tested first, so that a service without credentials gives nullopt instead of reaching the
    // config's get().
    if (!config.has_option(service, key))
        return std::nullopt;
    return config.get(service, key);
}

} // namespace webservice

QString get(const KovraConfig &config, const Key<QString> &key)
{
    return raw(config, key);
}

int get(const KovraConfig &config, const Key<int> &key)
{
    return configured(config, key) ? config.get_int(section_of(key), name_of(key)) : key.fallback;
}

bool get(const KovraConfig &config, const Key<bool> &key)
{
    return configured(config, key) ? config.get_boolean(section_of(key), name_of(key)) : key.fallback;
}

QDateTime get(const KovraConfig &config, const Key<QDateTime> &key)
{
    // The same format as in set(), so milliseconds survive writing and reading back.
    return QDateTime::fromString(raw(config, key), Qt::ISODateWithMs);
}

QString text(const KovraConfig &config, const Key<int> &key)
{
    return raw(config, key);
}

QString text(const KovraConfig &config, const Key<bool> &key)
{
    return raw(config, key);
}

void set(KovraConfig &config, const Key<QString> &key, const QString &value)
{
    config.set(section_of(key), name_of(key), value);
}

void set(KovraConfig &config, const Key<int> &key, int value)
{
    config.set(section_of(key), name_of(key), QString::number(value));
}

void set(KovraConfig &config, const Key<bool> &key, bool value)
{
    config.set(section_of(key), name_of(key), value ? QStringLiteral("1") : QStringLiteral("0"));
}

void set(KovraConfig &config, const Key<QDateTime> &key, const QDateTime &value)
{
    // An invalid moment becomes an empty text, which get() turns back into an invalid moment.
    config.set(section_of(key), name_of(key), value.toString(Qt::ISODateWithMs));
}

QList<Listed> listed()
{
    // Kept by hand: a key added to the header must be added here too, or the comparison with the
    // defaults file misses it.
    return {listing(kovra::debug),
            listing(kovra::lang),
            listing(kovra::theme),
            listing(kovra::db_name),
            listing(kovra::timing_system),
            listing(quistor::host),
            listing(quistor::websocket_url),
            listing(quistor::simulator_address),
            listing(quistor::num_neighbors),
            listing(quistor::qsr_key),
            listing(zeitnahme::wettkampf_id),
            listing(zeitnahme::lauf_nr),
            listing(zeitnahme::gewaehlt_um),
            listing(ergebnisse::wettkampf_id),
            listing(ergebnisse::lauf),
            listing(startwerk::test_passwort),
            listing(punktelisten::dsv_host),
            listing(punktelisten::pistenbuch_host),
            listing(punktelisten::dsv_website),
            listing(velmor_livetiming::host),
            listing(velmor_download::host),
            listing(meldesystem_rkm::host)};
}

} // namespace settings
