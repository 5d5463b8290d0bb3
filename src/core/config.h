#pragma once
// The program's configuration: the defaults "kovra.ini" among the resources, overridden by
// "kovra.ini.local" in the data folder. One object per run, handed around by reference; it is
// written in the GUI thread and read from worker threads, so every single read and write is locked.
//
// INI rules: "[Section]" (case-sensitive), "key = value" or "key: value" (keys case-insensitive,
// held in lower case), full-line comments with "#" or ";", indented lines continue a value (with
// the empty lines before them), a section or key twice in one file is an error. Values are kept
// raw; reading them resolves "%%" to "%" and "%(key)s" to the value of that key in the same section.

#include <QList>
#include <QReadWriteLock>
#include <QString>

class KovraConfig
{
public:
    KovraConfig() = default;
    KovraConfig(const KovraConfig &) = delete;
    KovraConfig &operator=(const KovraConfig &) = delete;

    // Read the defaults first, then the local file; a file that does not exist is skipped.
    // A broken file throws KovraConfigFileException naming the file, line and reason; nothing of
    // it is taken.
    void read_defaults(const QString &path);
    void read_local(const QString &path);

    // The interpolated value. A missing section or key or a broken "%" throws KovraRuntimeException.
    QString get(const QString &section, const QString &key) const;
    // The value as a whole number (decimal, optional sign and blanks) or as a truth value
    // ("1", "yes", "true", "on" / "0", "no", "false", "off", any case); anything else throws.
    int get_int(const QString &section, const QString &key) const;
    bool get_boolean(const QString &section, const QString &key) const;
    bool has_section(const QString &section) const;
    bool has_option(const QString &section, const QString &key) const;

    // Debug mode for the displays: only the exact text "1" of `debug` in `Kovra` is on
    // (start-up's log level reads `debug` as a truth value instead).
    bool debug_mode() const;

    // Stores the raw value (a "%" must be written "%%"); the section is added when missing.
    // Every line is trimmed and empty lines at the end are dropped, as the file cannot hold them.
    // A value whose "%" cannot be resolved, or with a following line that begins like a comment,
    // throws KovraRuntimeException and changes nothing.
    void set(const QString &section, const QString &key, const QString &value);

    // Writes the whole configuration to the local file given to read_local(), atomically and
    // readable by the owner only. `basic_auth` entries that only the defaults hold are left out.
    void save() const;
    QString local_path() const;

    // When `host` of `VelmorLivetiming` still is the service's former address, replaces it by the
    // current one and saves. True when it replaced the value.
    bool replace_former_livetiming_host();

private:
    struct Entry
    {
        QString key;
        QString value;
        bool from_defaults_only = false;
    };
    struct Section
    {
        QString name;
        QList<Entry> entries;
    };

    void read_file(const QString &path, bool defaults);
    QString serialized() const;
    const Section *find_section(const QString &name) const;
    Section *find_section(const QString &name);
    const Entry *find_entry(const QString &section, const QString &key) const;
    QString interpolated(const Section &section, const QString &raw, int depth) const;
    QString get_locked(const QString &section, const QString &key) const;

    mutable QReadWriteLock m_lock;
    QList<Section> m_sections;
    QString m_local_path;
};
