/*
 * Keeps an INI-style configuration in memory, merged from files of which the one read later wins,
 * so the defaults have to be read before the local file. Raw values are stored as written, and
 * references such as "%(key)s" are resolved on each get. Changes made by set stay in memory until
 * save writes the merged state to the local path, which read_local has to have set. One read-write
 * lock guards sections and path; the private lookup helpers take no lock and rely on their caller
 * holding it.
 */
#include "core/config.h"

#include "core/buildsettings.h"
#include "core/error_text.h"
#include "core/exceptions.h"
#include "core/file_writer.h"
#include "core/helper.h"
#include "core/settings.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace {

// The value asked for has depth 1 and a reference found at depth 10 is refused, so a chain of nine
// references resolves and a tenth fails. This also ends circles such as "a = %(a)s".
constexpr int kMaxInterpolationDepth = 10;

// Inserts the parts of a translated template: "{name}" becomes its value.
QString fill(QString text, std::initializer_list<std::pair<const char *, QString>> parts)
{
    for (const auto &[name, value] : parts)
        text.replace(QLatin1Char('{') + QLatin1String(name) + QLatin1Char('}'), value);
    return text;
}

[[noreturn]] void throw_file_error(const QString &path, int line, const QString &reason)
{
    throw KovraConfigFileException(path, line, reason);
}

[[noreturn]] void throw_value_error(const QString &section, const QString &key, const QString &reason)
{
    throw KovraRuntimeException(fill(tr("Der Wert von \"{key}\" im Abschnitt \"{section}\" ist ungültig: {reason}"),
                                     {{"key", key}, {"section", section}, {"reason", reason}}));
}

// True when every "%" of a raw value is part of "%%" or "%(key)s".
bool has_valid_percent_syntax(const QString &raw)
{
    static const QRegularExpression reference(QStringLiteral("%\\(([^)]+)\\)s"));
    QString rest = raw;
    // The doubled signs go first, as the reader takes them from left to right: "%%%(a)s" becomes
    // "%(a)s" and then nothing, so it is valid, while "50% off" keeps its sign and is refused.
    // Only the form is checked; a reference without a target shows up in get.
    rest.remove(QStringLiteral("%%"));
    rest.remove(reference);
    return !rest.contains(QLatin1Char('%'));
}

qsizetype leading_blanks(const QString &line)
{
    qsizetype n = 0;
    while (n < line.size() && line.at(n).isSpace())
        ++n;
    return n;
}

// Expects a trimmed line. Only whole lines are comments: a "#" or ";" after a value belongs to the
// value.
bool is_comment(const QString &stripped)
{
    return stripped.startsWith(QLatin1Char('#')) || stripped.startsWith(QLatin1Char(';'));
}

// The lines of a UTF-8 file; a line that is no UTF-8 is an error naming it.
QStringList utf8_lines(const QString &path, const QByteArray &bytes)
{
    QStringList lines;
    int number = 0;
    for (const QByteArray &raw : bytes.split('\n')) {
        ++number;
        // Stateless: a sequence cut off at the line end is an error, not kept for the next line.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        lines.append(decoder.decode(raw));
        if (decoder.hasError())
            throw_file_error(path, number, tr("Die Zeile ist nicht in UTF-8 geschrieben."));
    }
    return lines;
}

// The value as the file can hold it: the reader trims every line and drops empty lines at the
// end, so the value in memory is already what the next start reads back.
QString storable(const QString &value)
{
    QStringList lines = value.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = line.trimmed();
    // Keeps at least one line, so an empty value stays an empty value. For example "a \n  b\n\n"
    // becomes "a\nb", while an empty line between two filled ones is kept.
    while (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

} // namespace

void KovraConfig::read_defaults(const QString &path)
{
    read_file(path, true);
}

void KovraConfig::read_local(const QString &path)
{
    {
        // Locked only for the assignment, since read_file takes the same lock for its merge. The
        // path is kept even if the file does not exist yet, so that save can create it.
        QWriteLocker lock(&m_lock);
        m_local_path = path;
    }
    read_file(path, false);
}

void KovraConfig::read_file(const QString &path, bool defaults)
{
    QFile file(path);
    // A missing file is no error and leaves the configuration as it is.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw_file_error(path, 0, file_error_text(file));
    const QStringList lines = utf8_lines(path, file.readAll());

    // Parsed completely before anything is merged, so a broken file leaves the configuration as it was.
    QList<Section> parsed;
    // Both pointers lead into lists that may move their elements when they grow, so each is set
    // anew right after an append, and `entry` is dropped before the next one.
    Section *section = nullptr;
    Entry *entry = nullptr;
    qsizetype entryIndent = 0;
    // Empty lines inside a value belong to it when a continuation line follows them.
    int emptyLines = 0;
    int lineNumber = 0;
    for (QString line : lines) {
        ++lineNumber;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString stripped = line.trimmed();
        if (stripped.isEmpty()) {
            ++emptyLines;
            continue;
        }
        if (is_comment(stripped))
            continue;
        const qsizetype indent = leading_blanks(line);
        // Any line indented deeper than its key continues the value, even if it looks like "[x]"
        // or "k = v". Comment lines were skipped above, so they do not end the value.
        if (entry && indent > entryIndent) {
            // With "a = 1", an empty line and an indented "2", emptyLines is 1, so two line breaks
            // are added and the value becomes "1\n\n2".
            entry->value += QString(emptyLines + 1, QLatin1Char('\n')) + stripped;
            emptyLines = 0;
            continue;
        }
        entry = nullptr;
        emptyLines = 0;
        // The size check keeps "[]" from opening a section without a name; it falls through and is
        // refused as an unknown line.
        if (stripped.size() > 2 && stripped.startsWith(QLatin1Char('[')) && stripped.endsWith(QLatin1Char(']'))) {
            const QString name = stripped.mid(1, stripped.size() - 2);
            for (const Section &s : std::as_const(parsed))
                if (s.name == name)
                    throw_file_error(path, lineNumber,
                                     fill(tr("Der Abschnitt \"{section}\" kommt doppelt vor."), {{"section", name}}));
            parsed.append(Section{name, {}});
            section = &parsed.last();
            continue;
        }
        qsizetype separator = line.indexOf(QLatin1Char('='));
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        // The separator that comes first wins: "time = 10:30" splits at the "=", "path: a=b" at
        // the ":".
        if (colon >= 0 && (separator < 0 || colon < separator))
            separator = colon;
        const QString key = separator >= 0 ? line.left(separator).trimmed().toLower() : QString();
        // Covers a line without a separator as well as one that starts with it, such as "= 5".
        if (key.isEmpty())
            throw_file_error(path, lineNumber, tr("Die Zeile ist weder Abschnitt noch Eintrag noch Kommentar."));
        if (!section)
            throw_file_error(path, lineNumber, tr("Vor dem ersten Eintrag fehlt ein Abschnitt wie \"[Kovra]\"."));
        // A key may occur once per section within a file; the same key in a file read later is no
        // error but replaces the value in the merge below.
        for (const Entry &e : std::as_const(section->entries))
            if (e.key == key)
                throw_file_error(path, lineNumber,
                                 fill(tr("Der Schlüssel \"{key}\" kommt im Abschnitt \"{section}\" doppelt vor."),
                                      {{"key", key}, {"section", section->name}}));
        section->entries.append(Entry{key, line.mid(separator + 1).trimmed(), defaults});
        entry = &section->entries.last();
        entryIndent = indent;
    }

    // Taken only now, so other threads can go on reading while the file is parsed, and they see
    // either none or all of its entries.
    QWriteLocker lock(&m_lock);
    for (const Section &incoming : std::as_const(parsed)) {
        Section *target = find_section(incoming.name);
        if (!target) {
            m_sections.append(Section{incoming.name, {}});
            target = &m_sections.last();
        }
        for (const Entry &e : incoming.entries) {
            auto existing = std::find_if(target->entries.begin(), target->entries.end(),
                                         [&](const Entry &t) { return t.key == e.key; });
            // Replaced in its old place, which keeps the order for saving. The whole entry is
            // copied, so from_defaults_only now tells which file the value came from.
            if (existing != target->entries.end())
                *existing = e;
            else
                target->entries.append(e);
        }
    }
}

const KovraConfig::Section *KovraConfig::find_section(const QString &name) const
{
    for (const Section &s : m_sections)
        if (s.name == name)
            return &s;
    return nullptr;
}

KovraConfig::Section *KovraConfig::find_section(const QString &name)
{
    return const_cast<Section *>(std::as_const(*this).find_section(name));
}

// Keys are stored in lower case, so the lookup ignores case; section names must match exactly. The
// pointer is valid only while the caller holds the lock.
const KovraConfig::Entry *KovraConfig::find_entry(const QString &section, const QString &key) const
{
    const Section *s = find_section(section);
    if (!s)
        return nullptr;
    const QString lower = key.toLower();
    for (const Entry &e : s->entries)
        if (e.key == lower)
            return &e;
    return nullptr;
}

// Resolves references within the same section only. With "base = /data" and "dir = %(base)s/x",
// reading "dir" gives "/data/x". A resolved part is appended as it is and not scanned again, so a
// "%" that came from "%%" stays plain text.
QString KovraConfig::interpolated(const Section &section, const QString &raw, int depth) const
{
    QString out;
    qsizetype i = 0;
    while (i < raw.size()) {
        const QChar c = raw.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            ++i;
            continue;
        }
        const QChar next = i + 1 < raw.size() ? raw.at(i + 1) : QChar();
        if (next == QLatin1Char('%')) {
            out += QLatin1Char('%');
            i += 2;
            continue;
        }
        // For "%(base)s" at i = 0, close is 6, the name is the 4 characters from index 2, and
        // reading goes on at 8, after the "s". A missing bracket or "s" counts as a stray percent
        // sign.
        const qsizetype close = next == QLatin1Char('(') ? raw.indexOf(QLatin1Char(')'), i + 2) : -1;
        if (close < 0 || close + 1 >= raw.size() || raw.at(close + 1) != QLatin1Char('s'))
            throw KovraRuntimeException(tr("Ein Prozentzeichen muss als \"%%\" geschrieben werden."));
        const QString name = raw.mid(i + 2, close - i - 2).toLower();
        auto ref = std::find_if(section.entries.cbegin(), section.entries.cend(),
                                [&](const Entry &e) { return e.key == name; });
        if (ref == section.entries.cend())
            throw KovraRuntimeException(fill(tr("Der Verweis auf \"{key}\" hat kein Ziel."), {{"key", name}}));
        if (depth >= kMaxInterpolationDepth)
            throw KovraRuntimeException(tr("Die Verweise auf andere Einträge sind zu tief verschachtelt."));
        out += interpolated(section, ref->value, depth + 1);
        i = close + 2;
    }
    return out;
}

QString KovraConfig::get_locked(const QString &section, const QString &key) const
{
    const Section *s = find_section(section);
    if (!s)
        throw KovraRuntimeException(
            fill(tr("In der Konfiguration fehlt der Abschnitt \"{section}\"."), {{"section", section}}));
    const Entry *e = find_entry(section, key);
    if (!e)
        throw KovraRuntimeException(fill(tr("In der Konfiguration fehlt der Eintrag \"{key}\" im Abschnitt \"{section}\"."),
                                         {{"key", key}, {"section", section}}));
    try {
        return interpolated(*s, e->value, 1);
    } catch (const KovraRuntimeException &error) {
        // The inner error does not know which entry was asked for, so it is thrown again with
        // section and key.
        throw_value_error(section, key, error.message);
    }
}

QString KovraConfig::get(const QString &section, const QString &key) const
{
    QReadLocker lock(&m_lock);
    return get_locked(section, key);
}

int KovraConfig::get_int(const QString &section, const QString &key) const
{
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    const QString value = get(section, key);
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    // toInt also checks the range: "3000000000" fits the pattern but not an int, and so gives the
    // same error instead of a wrapped number.
    if (!ok || !number.match(value).hasMatch())
        throw_value_error(section, key, fill(tr("\"{value}\" ist keine ganze Zahl."), {{"value", value}}));
    return n;
}

bool KovraConfig::get_boolean(const QString &section, const QString &key) const
{
    // Case is ignored, so "On" and "YES" count too. An empty or other value throws rather than
    // passing for false.
    const QString value = get(section, key).toLower();
    if (value == QLatin1String("1") || value == QLatin1String("yes") || value == QLatin1String("true")
        || value == QLatin1String("on"))
        return true;
    if (value == QLatin1String("0") || value == QLatin1String("no") || value == QLatin1String("false")
        || value == QLatin1String("off"))
        return false;
    throw_value_error(section, key, fill(tr("\"{value}\" ist kein Wahrheitswert."), {{"value", value}}));
}

bool KovraConfig::has_section(const QString &section) const
{
    QReadLocker lock(&m_lock);
    return find_section(section) != nullptr;
}

bool KovraConfig::has_option(const QString &section, const QString &key) const
{
    QReadLocker lock(&m_lock);
    // Says only that the entry exists; get can still throw for it when one of its references has
    // no target.
    return find_entry(section, key) != nullptr;
}

bool KovraConfig::debug_mode() const
{
    // Only the exact text "1" counts here, unlike in get_boolean, which also takes words such as
    // "on".
    return settings::text(*this, settings::kovra::debug) == QLatin1String("1");
}

void KovraConfig::set(const QString &section, const QString &key, const QString &given)
{
    // The value is brought into its stored form and checked before the lock is taken, so a refused
    // value changes nothing.
    const QString value = storable(given);
    if (!has_valid_percent_syntax(value))
        throw_value_error(section, key, tr("Ein Prozentzeichen muss als \"%%\" geschrieben werden."));
    const QStringList lines = value.split(QLatin1Char('\n'));
    // The first line is exempt, because it is written behind "key = " and so never starts a line
    // of the file. split gives at least one line, so begin() + 1 is valid even for an empty value.
    if (std::any_of(lines.cbegin() + 1, lines.cend(), is_comment))
        throw_value_error(section, key,
                          tr("Eine Folgezeile darf nicht mit \"#\" oder \";\" beginnen, sie wäre ein Kommentar."));
    const QString lower = key.toLower();
    QWriteLocker lock(&m_lock);
    Section *s = find_section(section);
    if (!s) {
        m_sections.append(Section{section, {}});
        s = &m_sections.last();
    }
    for (Entry &e : s->entries) {
        if (e.key == lower) {
            e.value = value;
            // From now on the value is the user's own, so serialized writes it even where it would
            // leave out a default.
            e.from_defaults_only = false;
            return;
        }
    }
    s->entries.append(Entry{lower, value, false});
}

// Writes the raw values, so "%%" and references survive a round trip. Entries from the defaults
// are written too, and from then on the local copy overrides the shipped one. Comments of the
// files were not kept in memory and are lost on saving.
QString KovraConfig::serialized() const
{
    QString out;
    for (const Section &s : m_sections) {
        out += QLatin1Char('[') + s.name + QStringLiteral("]\n");
        for (const Entry &e : s.entries) {
            // The shipped defaults hold no credentials; an empty placeholder there is not copied.
            if (e.key == QLatin1String(settings::webservice::basic_auth_key) && e.from_defaults_only)
                continue;
            QString value = e.value;
            // Keys are written without indentation, so the tab makes each further line deeper than
            // its key and the reader takes it as a continuation: "a\nb" is written as "k = a",
            // then a tab and "b".
            value.replace(QLatin1Char('\n'), QStringLiteral("\n\t"));
            out += e.key + QStringLiteral(" = ") + value + QLatin1Char('\n');
        }
        out += QLatin1Char('\n');
    }
    return out;
}

void KovraConfig::save() const
{
    // Held until the write call returns, so set and the file readers wait and the file shows one
    // consistent state.
    QReadLocker lock(&m_lock);
    if (m_local_path.isEmpty())
        throw KovraLogicException(tr("Der Ort der lokalen Konfigurationsdatei ist nicht bekannt."));
    // Owner-only: the file may hold access data.
    KovraFileWriter::write_file(m_local_path, serialized().toUtf8(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString KovraConfig::local_path() const
{
    QReadLocker lock(&m_lock);
    return m_local_path;
}

// Replaces the stored host only if it equals the former one exactly; any other host is left alone
// and nothing is written. No lock is held here, as save takes it itself. If save throws, the new
// host stays in memory and the file may still hold the former one.
bool KovraConfig::replace_former_livetiming_host()
{
    const settings::Key<QString> &host = settings::velmor_livetiming::host;
    if (settings::get(*this, host) != QLatin1String(BuildSettings::FORMER_LIVETIMING_HOST))
        return false;
    settings::set(*this, host, QString::fromLatin1(BuildSettings::LIVETIMING_HOST));
    save();
    return true;
}
