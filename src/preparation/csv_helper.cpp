#include "preparation/csv_helper.h"

#include "core/exceptions.h"
#include "core/file_writer.h"
#include "core/helper.h"
#include "database/database.h"
#include "database/transaction.h"
#include "preparation/import_support.h"
#include "preparation/spreadsheet.h"
#include "preparation/text_encoding.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QUuid>
#include <QtDebug>

#include <algorithm>
#include <optional>

namespace {

struct Spalte
{
    QString ziel;
    QStringList namen;
    bool pflicht = false;
};

const QString kStartnummer = QStringLiteral("startnummer");
const QString kStartposition = QStringLiteral("startposition");
const QString kDisziplinen = QStringLiteral("disziplinen");

// The target columns in their order, each with the header names that stand for it.
const QList<Spalte> &spalten()
{
    static const QList<Spalte> list{
        {"name", {"name", "nachname"}, true},
        {"vorname", {"vorname"}, true},
        {"jahrgang", {"jahrgang", "jg"}, true},
        {"geschlecht", {"geschlecht", "m/w"}, true},
        {"verein", {"verein", "gruppe", "team"}, true},
        {"verband", {"verband", QStringLiteral("verbandskürzel"), "nation", "firma", "gruppe"}, false},
        {kDisziplinen, {"disziplinen"}, false},
        {"handy", {"tel", "telefon", "handy", "mobil", "melder-telefon", "melder-mobil"}, false},
        {"email", {"e-mail", "email", "melder-email"}, false},
        {"code", {"dsv-id", "fis-id", "code", "fis-code-nr."}, false},
        {"startpass_nr", {"startpass_nr", "startpass-nr", "startpass"}, false},
        {kStartnummer, {"startnummer", "startnr", "startnr."}, false},
        {kStartposition, {"startposition", "startpos", "startpos.", "startreihenfolge"}, false},
    };
    return list;
}

// Optional competitor columns, written when the file has them.
const QStringList kOptionaleSpalten{"verband", "handy", "email", "code", "startpass_nr"};

// Fields of one line; a field may be enclosed in double quotes, a doubled quote standing for one.
QStringList split_fields(const QString &line, QChar delimiter)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    bool field_start = true;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c != u'"')
                field.append(c);
            else if (i + 1 < line.size() && line.at(i + 1) == u'"')
                field.append(line.at(++i));
            else
                quoted = false;
        } else if (c == delimiter) {
            fields.append(field);
            field.clear();
            field_start = true;
            continue;
        } else if (c == u'"' && field_start) {
            quoted = true;
        } else {
            field.append(c);
        }
        field_start = false;
    }
    fields.append(field);
    return fields;
}

QString header_error(const QString &specific)
{
    return tr("Die erste Zeile der Datei entspricht nicht dem erwarteten Format.") + u'\n'
           + tr("Erwartet werden (Komma-, Semikolon- order Tab-getrennt) mindestens folgende Spalten:") + u'\n'
           + QStringLiteral("Name,Vorname,Jahrgang,Geschlecht,Verein") + QStringLiteral("\n\n") + specific;
}

struct Kopf
{
    QChar delimiter;
    qsizetype spaltenzahl = 0;
    // Target column -> position of its cell.
    QHash<QString, qsizetype> position;

    bool has(const QString &ziel) const { return position.contains(ziel); }
};

Kopf read_header(const QString &first_line)
{
    const QString line = first_line.toLower();
    if (line.isEmpty())
        throw KovraApplicationError(header_error(tr("Die erste Zeile der Datei ist leer")));
    if (!line.contains(QLatin1String("name")))
        throw KovraApplicationError(header_error(
            tr("Die erste Zeile der Datei enthält nicht das Pflichtfeld \"Name\" (oder name/NAME)")));
    Kopf kopf;
    if (line.contains(u';'))
        kopf.delimiter = u';';
    else if (line.contains(u','))
        kopf.delimiter = u',';
    else if (line.contains(u'\t'))
        kopf.delimiter = u'\t';
    else
        throw KovraApplicationError(
            header_error(tr("Das Spalten-Trennzeichen konnte nicht erkannt werden (erlaubt: , ; TAB)")));
    const QStringList cells = split_fields(line, kopf.delimiter);
    kopf.spaltenzahl = cells.size();
    QStringList fehlend;
    for (const Spalte &spalte : spalten()) {
        for (const QString &name : spalte.namen) {
            const qsizetype index = cells.indexOf(name);
            if (index >= 0) {
                kopf.position.insert(spalte.ziel, index);
                break;
            }
        }
        if (spalte.pflicht && !kopf.has(spalte.ziel))
            fehlend.append(spalte.ziel);
    }
    if (!fehlend.isEmpty())
        throw KovraApplicationError(header_error(tr("Pflichtfelder fehlen: ") + fehlend.join(QStringLiteral(", "))));
    return kopf;
}

struct Plan
{
    bool startnummern = false;
    bool startpositionen = false;
    // The race label stands in for a missing or empty `disziplinen` cell.
    bool rennen_als_disziplin = false;
};

ImportFrage frage(const QString &titel, const QString &text, QList<ImportAntwort> antworten)
{
    return {false, titel, text, std::move(antworten), ImportAntwort::Ja};
}

// The questions before anything is written; nothing when the user stops.
std::optional<Plan> ask(const Kopf &kopf, bool race_chosen, const ImportFragen &fragen)
{
    const QList<ImportAntwort> yes_no{ImportAntwort::Ja, ImportAntwort::Nein};
    Plan plan;
    if (kopf.has(kStartnummer) && !race_chosen) {
        const QString text = tr("Die Datei enthält eine Startnummern-Spalte, aber es ist kein Rennen ausgewählt.")
                             + u'\n'
                             + tr("Sollen die Wettkämpfer trotzdem, aber ohne Berücksichtigung der Startnummern, "
                                  "importiert werden?");
        if (fragen(frage(tr("Startnummern zuweisen"), text, yes_no)) != ImportAntwort::Ja)
            return std::nullopt;
    } else if (kopf.has(kStartnummer)) {
        const QString text =
            tr("Die Datei enthält eine Startnummern-Spalte.") + u'\n'
            + tr("Sollen die Wettkämpfer dem oben ausgewählten Rennen hinzugefügt, und ggf. bereits vorhandene "
                 "Startnummern überschrieben werden?")
            + QStringLiteral("\n\n") + tr("Wähle Ja/Yes, um die Startnummern zu berücksichtigen.") + u'\n'
            + tr("Wähle Nein/No, um die Wettkämpferdaten ohne Startnummern zu importieren.") + u'\n'
            + tr("Wähle Abbrechen/Cancel, um den Vorgang abzubrechen und nichts zu importieren.");
        const ImportAntwort antwort = fragen(frage(tr("Startnummern zuweisen"), text,
                                                   {ImportAntwort::Ja, ImportAntwort::Nein, ImportAntwort::Abbrechen}));
        if (antwort == ImportAntwort::Ja) {
            plan.startnummern = true;
            plan.startpositionen = kopf.has(kStartposition);
        } else if (antwort != ImportAntwort::Nein) {
            return std::nullopt;
        }
        plan.rennen_als_disziplin = true;
    } else if (kopf.has(kStartposition)) {
        const QString text =
            tr("Die Datei enthält eine Startposition-Spalte, aber keine Startnummern-Spalte.") + u'\n'
            + tr("Startpositionen können nur zusammen mit Startnummern importiert werden.") + QStringLiteral("\n\n")
            + tr("Sollen die Wettkämpfer trotzdem, aber ohne Berücksichtigung der Startposition, importiert werden?");
        if (fragen(frage(tr("Startnummern fehlen"), text, yes_no)) != ImportAntwort::Ja)
            return std::nullopt;
    } else if (!kopf.has(kDisziplinen) && !race_chosen) {
        const QString text = tr("Es ist kein Rennen ausgewählt. Sollen die Wettkämpfer trotzdem importiert werden, "
                                "ohne sie einem Rennen zuzuweisen?");
        if (fragen(frage(tr("Wettkämpfer importieren"), text, yes_no)) != ImportAntwort::Ja)
            return std::nullopt;
    } else {
        plan.rennen_als_disziplin = true;
    }
    return plan;
}

// Inserts the competitor, or updates the one with the same name, first name, year and club. A
// column the file does not have keeps its stored value; registered races are appended.
QString competitor_upsert(const Kopf &kopf)
{
    QStringList columns{"veranstaltungs_id", "name", "vorname", "jahrgang", "verein", "geschlecht",
                        "disziplinen_meldesystem"};
    QStringList updates{"geschlecht = excluded.geschlecht"};
    for (const QString &column : kOptionaleSpalten) {
        if (!kopf.has(column))
            continue;
        columns.append(column);
        updates.append(QStringLiteral("%1 = excluded.%1").arg(column));
    }
    updates.append(QStringLiteral(
        "disziplinen_meldesystem = CASE"
        " WHEN coalesce(excluded.disziplinen_meldesystem, '') = '' THEN wettkaempfer.disziplinen_meldesystem"
        " WHEN coalesce(wettkaempfer.disziplinen_meldesystem, '') = '' THEN excluded.disziplinen_meldesystem"
        " ELSE wettkaempfer.disziplinen_meldesystem || ',' || excluded.disziplinen_meldesystem END"));
    QStringList placeholders;
    for (const QString &column : columns)
        placeholders.append(u':' + column);
    return QStringLiteral("INSERT INTO wettkaempfer (%1) VALUES (%2) "
                          "ON CONFLICT (veranstaltungs_id, name, vorname, jahrgang, verein) DO UPDATE SET %3 "
                          "RETURNING id")
        .arg(columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")),
             updates.join(QStringLiteral(", ")));
}

// The race's name, or its discipline when the name is empty.
QString race_label(qint64 wettkampf_id)
{
    return KovraDatabase::select_one_field(
               QStringLiteral("SELECT CASE WHEN coalesce(name, '') = '' THEN disziplin ELSE name END "
                              "FROM wettkaempfe WHERE id = :id"),
               {{QStringLiteral(":id"), wettkampf_id}})
        .toString();
}

bool short_value(const QString &text)
{
    return !text.isEmpty() && text.size() <= 6;
}

class Import
{
public:
    Import(const Kopf &kopf, const Plan &plan, qint64 veranstaltungs_id, qint64 wettkampf_id)
        : m_kopf(kopf), m_plan(plan), m_veranstaltungs_id(veranstaltungs_id), m_wettkampf_id(wettkampf_id),
          m_competitor_sql(competitor_upsert(kopf))
    {
        if (plan.rennen_als_disziplin && wettkampf_id > 0)
            m_race_label = race_label(wettkampf_id);
    }

    // Writes one record; false for a record whose cells are all empty.
    bool write(const QString &line, int line_number) const
    {
        const QStringList fields = split_fields(line, m_kopf.delimiter);
        if (std::all_of(fields.cbegin(), fields.cend(), [](const QString &f) { return f.isEmpty(); }))
            return false;
        if (fields.size() < m_kopf.spaltenzahl)
            throw KovraApplicationError(tr("Die Zeile entspricht nicht dem erwarteten Format:") + u'\n' + line);
        const auto cell = [&](const QString &ziel) {
            return m_kopf.has(ziel) ? fields.at(m_kopf.position.value(ziel)) : QString();
        };
        for (const Spalte &spalte : spalten())
            if (spalte.pflicht && cell(spalte.ziel).isEmpty())
                throw KovraApplicationError(tr("In der Zeile ist ein Pflichtfeld nicht gefüllt:") + u'\n' + line);
        try {
            const qint64 id = write_competitor(cell);
            if (m_plan.startnummern && short_value(cell(kStartnummer)))
                write_starter(id, cell(kStartnummer), cell(kStartposition));
        } catch (const KovraDatabaseException &e) {
            throw KovraApplicationError(tr("Zeile {n} konnte nicht gespeichert werden:")
                                            .replace("{n}", QString::number(line_number))
                                        + u'\n' + line + QStringLiteral("\n\n") + e.message);
        }
        return true;
    }

private:
    template <class Cell>
    qint64 write_competitor(const Cell &cell) const
    {
        QString geschlecht = cell("geschlecht").toLower();
        if (geschlecht == QLatin1String("f"))
            geschlecht = QStringLiteral("w");
        QString disziplinen = cell(kDisziplinen);
        if (disziplinen.isEmpty() && m_plan.rennen_als_disziplin)
            disziplinen = m_race_label;
        QVariantMap params{
            {":veranstaltungs_id", m_veranstaltungs_id},
            {":name", cell("name")},
            {":vorname", cell("vorname")},
            {":jahrgang", cell("jahrgang")},
            {":verein", cell("verein")},
            {":geschlecht", geschlecht},
            {":disziplinen_meldesystem", disziplinen.isEmpty() ? QVariant() : QVariant(disziplinen)},
        };
        // An empty cell stands for no value.
        for (const QString &column : kOptionaleSpalten)
            if (m_kopf.has(column))
                params.insert(u':' + column, cell(column).isEmpty() ? QVariant() : QVariant(cell(column)));
        if (m_kopf.has("verband") && cell("verband") == QLatin1String("RKMLN"))
            params.insert(":verband", QStringLiteral("RKM"));
        return KovraDatabase::select(m_competitor_sql, params).value_or(QVariantList()).value(0).toLongLong();
    }

    void write_starter(qint64 wettkaempfer_id, const QString &startnummer, const QString &startposition) const
    {
        const QVariant starter_id =
            KovraDatabase::select(QStringLiteral("INSERT INTO starter (wettkampf_id, wettkaempfer_id, startnummer) "
                                                 "VALUES (:wettkampf_id, :wettkaempfer_id, :startnummer) "
                                                 "ON CONFLICT (wettkampf_id, wettkaempfer_id) "
                                                 "DO UPDATE SET startnummer = excluded.startnummer RETURNING id"),
                                  {{":wettkampf_id", m_wettkampf_id},
                                   {":wettkaempfer_id", wettkaempfer_id},
                                   {":startnummer", startnummer}})
                .value_or(QVariantList())
                .value(0);
        if (!m_plan.startpositionen || !short_value(startposition))
            return;
        KovraDatabase::exec(QStringLiteral("INSERT INTO startreihenfolge (starter_id, lauf, startposition) "
                                           "VALUES (:starter_id, 1, :startposition) ON CONFLICT (starter_id, lauf) "
                                           "DO UPDATE SET startposition = excluded.startposition"),
                            {{":starter_id", starter_id}, {":startposition", startposition}});
    }

    const Kopf &m_kopf;
    const Plan m_plan;
    const qint64 m_veranstaltungs_id;
    const qint64 m_wettkampf_id;
    const QString m_competitor_sql;
    QString m_race_label;
};

bool has_duplicate_bibs(qint64 wettkampf_id)
{
    return KovraDatabase::select_one_field(QStringLiteral("SELECT startnummer FROM starter "
                                                          "WHERE wettkampf_id = :id AND startnummer IS NOT NULL "
                                                          "GROUP BY startnummer HAVING count(*) > 1 LIMIT 1"),
                                           {{QStringLiteral(":id"), wettkampf_id}})
        .isValid();
}

// A copy in the data folder that is removed again however the import ends.
class TemporaryCopy
{
public:
    TemporaryCopy(const QString &data_path, const QString &suffix, const QByteArray &content)
        : m_path(data_path + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces) + suffix)
    {
        KovraFileWriter::write_file(m_path, content);
    }
    ~TemporaryCopy() { QFile::remove(m_path); }
    TemporaryCopy(const TemporaryCopy &) = delete;
    TemporaryCopy &operator=(const TemporaryCopy &) = delete;

    const QString &path() const { return m_path; }

private:
    QString m_path;
};

// `original` names the file the user chose, which `path` may be a converted copy of.
int parse_csv(const QString &path, const QString &original, qint64 veranstaltungs_id, qint64 wettkampf_id,
              const ImportFragen &fragen)
{
    const QByteArray content = read_import_file(path);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(content);
    if (decoder.hasError() || text.contains(QChar::Null))
        throw KovraApplicationError(
            tr("Die Datei {file} ist keine lesbare Textdatei: Ihre Zeichen sind weder UTF-8 noch in einer anderen "
               "erkennbaren Kodierung gespeichert. Bitte die Datei als CSV in UTF-8 speichern.")
                .replace("{file}", QFileInfo(original).fileName()));
    const QStringList lines = split_lines(text);
    const Kopf kopf = read_header(lines.value(0));
    const std::optional<Plan> plan = ask(kopf, wettkampf_id > 0, fragen);
    if (!plan)
        return 0;

    int count = 0;
    {
        KovraTransaction transaction;
        const Import import(kopf, *plan, veranstaltungs_id, wettkampf_id);
        for (qsizetype i = 1; i < lines.size(); ++i)
            if (!lines.at(i).isEmpty() && import.write(lines.at(i), int(i + 1)))
                ++count;
        transaction.commit();
    }
    KovraDatabase::optimize();
    if (plan->startnummern && has_duplicate_bibs(wettkampf_id)) {
        const QString text =
            tr("Durch den Import mit Startnummern sind nun eine oder mehrere Startnummern in diesem Rennen mehrfach "
               "vergeben.")
            + QStringLiteral("\n\n") + tr("Bitte die Startliste nach dem letzten Import ggf. manuell korrigieren.");
        fragen({true, tr("Startnummern mehrfach vergeben"), text, {ImportAntwort::Ok}, ImportAntwort::Ok});
    }
    return count;
}

} // namespace

CsvHelper::CsvHelper(QString data_path) : m_data_path(std::move(data_path)) {}

int CsvHelper::parse_participants_file_into_db(const QString &path, qint64 veranstaltungs_id, qint64 wettkampf_id,
                                               const ImportFragen &fragen) const
{
    return logging_failures(QStringLiteral("Import von ") + path, [&] {
        const QString suffix = u'.' + QFileInfo(path).suffix();
        if (suffix == QLatin1String(".csv") || suffix == QLatin1String(".tsv") || suffix == QLatin1String(".txt")) {
            const QByteArray content = read_import_file(path);
            const TextEncodingGuess guess = TextEncoding::guess(content);
            qInfo().noquote() << QStringLiteral("Zeichenkodierung von %1: %2 (Anteil unlesbarer Zeichen %3)")
                                     .arg(path, QString::fromLatin1(guess.encoding))
                                     .arg(guess.mess_ratio);
            if (guess.encoding.isEmpty() || guess.is_utf8() || guess.mess_ratio >= 0.25)
                return parse_csv(path, path, veranstaltungs_id, wettkampf_id, fragen);
            QStringDecoder decoder(guess.encoding.constData());
            const TemporaryCopy copy(m_data_path, suffix, QString(decoder.decode(content)).toUtf8());
            return parse_csv(copy.path(), path, veranstaltungs_id, wettkampf_id, fragen);
        }
        if (suffix == QLatin1String(".xls") || suffix == QLatin1String(".xlsx") || suffix == QLatin1String(".ods")) {
            const TemporaryCopy copy(m_data_path, QStringLiteral(".csv"),
                                     Spreadsheet::to_csv(Spreadsheet::read_first_sheet(path)));
            return parse_csv(copy.path(), path, veranstaltungs_id, wettkampf_id, fragen);
        }
        throw KovraApplicationError(tr("Nicht unterstützter Dateityp") + QStringLiteral(" \"%1\".").arg(suffix)
                                    + u'\n' + tr("Es werden folgende Dateitypen akzeptiert:") + u'\n'
                                    + QStringLiteral(".csv, .xls, .xlsx, .ods, .txt"));
    });
}

int CsvHelper::parse_participants_csv_into_db(const QString &path, qint64 veranstaltungs_id, qint64 wettkampf_id,
                                              const ImportFragen &fragen) const
{
    return logging_failures(QStringLiteral("Import von ") + path, [&] { return parse_csv(path, path, veranstaltungs_id, wettkampf_id, fragen); });
}

