#pragma once
// Every configuration key the program reads, with its section, type and default: nothing else
// names a section or key. The defaults are those of "kovra.ini" among the resources, which is
// always read first; a key that neither file names reads as its default. A value that is not of
// the key's type throws KovraRuntimeException, as KovraConfig's readers do.

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <type_traits>

class KovraConfig;

namespace settings {

template <class T>
struct Key
{
    // Numbers and truth values keep their default as such, texts and moments as their text.
    using Default = std::conditional_t<std::is_arithmetic_v<T>, T, const char *>;
    const char *section;
    const char *name;
    Default fallback;
};

namespace kovra {
// A truth value for the log level; the displays show their debug parts only for the exact text
// "1" (KovraConfig::debug_mode()).
inline constexpr Key<bool> debug{"Kovra", "debug", false};
inline constexpr Key<QString> lang{"Kovra", "lang", "de"};
inline constexpr Key<int> theme{"Kovra", "theme", 0};
inline constexpr Key<QString> db_name{"Kovra", "db_name", "velmor.sqlite"};
inline constexpr Key<QString> timing_system{"Kovra", "timing_system", "Quistor"};
} // namespace kovra

namespace quistor {
inline constexpr Key<QString> host{"Quistor", "host", "http://192.168.4.1"};
inline constexpr Key<QString> websocket_url{"Quistor", "websocket_url", "ws://192.168.4.1/ws"};
inline constexpr Key<QString> simulator_address{"Quistor", "simulator_address", "127.0.0.1:18081"};
inline constexpr Key<int> num_neighbors{"Quistor", "num_neighbors", 5};
inline constexpr Key<QString> qsr_key{"Quistor", "qsr_key", ""};
} // namespace quistor

// The heat being timed, kept across a restart.
namespace zeitnahme {
inline constexpr Key<int> wettkampf_id{"Zeitnahme", "wettkampf_id", 0};
inline constexpr Key<int> lauf_nr{"Zeitnahme", "lauf_nr", 0};
inline constexpr Key<QDateTime> gewaehlt_um{"Zeitnahme", "gewaehlt_um", ""};
} // namespace zeitnahme

// The race and run last shown on the results page.
namespace ergebnisse {
inline constexpr Key<int> wettkampf_id{"Ergebnisse", "wettkampf_id", 0};
inline constexpr Key<int> lauf{"Ergebnisse", "lauf", 0};
} // namespace ergebnisse

namespace startwerk {
inline constexpr Key<QString> test_passwort{"Startwerk", "test_passwort", "schneeball"};
} // namespace startwerk

namespace punktelisten {
inline constexpr Key<QString> dsv_host{"Punktelisten", "dsv_host", "https://dsv-punktelisten.velmor-timing.de"};
inline constexpr Key<QString> pistenbuch_host{"Punktelisten", "pistenbuch_host",
                                              "https://pistenbuch-listen.velmor-timing.de"};
inline constexpr Key<QString> dsv_website{"Punktelisten", "dsv_website", "https://www.dsv-ski.velmor-timing.de"};
} // namespace punktelisten

// The web services of the general client: each has a section of its own, named as the service.
namespace velmor_livetiming {
inline constexpr Key<QString> host{"VelmorLivetiming", "host", "https://livetiming.velmor-timing.de"};
} // namespace velmor_livetiming

namespace velmor_download {
inline constexpr Key<QString> host{"VelmorDownload", "host", "https://download.velmor-timing.de"};
} // namespace velmor_download

namespace meldesystem_rkm {
inline constexpr Key<QString> host{"MeldesystemRKM", "host", "https://meldesystem.skiverband-quernau.de"};
} // namespace meldesystem_rkm

namespace webservice {
// "host" of the service's section: the default of the three above, no default for any other
// section (a missing one throws).
QString host(const KovraConfig &config, const QString &service);
// "user:password" of the service, which only a local configuration gives; none when not given.
std::optional<QString> basic_auth(const KovraConfig &config, const QString &service);
// The key of basic_auth(): save() leaves out the entries of it that only the defaults hold.
inline constexpr const char *basic_auth_key = "basic_auth";
} // namespace webservice

QString get(const KovraConfig &config, const Key<QString> &key);
int get(const KovraConfig &config, const Key<int> &key);
bool get(const KovraConfig &config, const Key<bool> &key);
// An invalid moment for an empty or unreadable text.
QDateTime get(const KovraConfig &config, const Key<QDateTime> &key);

// The value as the file holds it (the default as it would be written when neither file names it).
QString text(const KovraConfig &config, const Key<int> &key);
QString text(const KovraConfig &config, const Key<bool> &key);

void set(KovraConfig &config, const Key<QString> &key, const QString &value);
void set(KovraConfig &config, const Key<int> &key, int value);
// Written as "1" or "0".
void set(KovraConfig &config, const Key<bool> &key, bool value);
void set(KovraConfig &config, const Key<QDateTime> &key, const QDateTime &value);

// Section, name and default text of every key above, for checking them against the defaults file.
struct Listed
{
    QString section;
    QString name;
    QString fallback;
};
QList<Listed> listed();

} // namespace settings
