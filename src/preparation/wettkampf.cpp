/*
 * Converts races between the dialog's values and the database record, stores them and supplies
 * date limits and box entries. A stored race becomes a RaceInput through aus_datensatz; on saving,
 * speichern hands the input to store, which validates it, builds the record with datensatz,
 * restores fields the dialog does not carry and then updates or inserts. Both conversions share
 * the run keys, the date and time formats and the JSON field names, so a change to one side has to
 * be made on the other.
 */
#include "preparation/wettkampf.h"

#include "core/exceptions.h"
#include "core/helper.h"
#include "core/ordered_json.h"
#include "database/database.h"
#include "database/transaction.h"

namespace {

const QString time_format = QStringLiteral("HH:mm");
const QString date_format = QStringLiteral("yyyy-MM-dd");
const QString fis_dwo = QStringLiteral("FIS/DWO");
// Index 0 of the run array belongs to key "1", index 1 to key "2".
const QStringList run_keys{QStringLiteral("1"), QStringLiteral("2")};

// A line edit's text as a value that never binds NULL (name and code are stored as texts).
QVariant text_value(const QString &text)
{
    return text.isNull() ? QString(QLatin1String("")) : text;
}

// An unset time becomes NULL; a valid one loses its seconds, so 09:30:15 is stored as "09:30".
QVariant time_value(const QTime &time)
{
    return time.isValid() ? QVariant(time.toString(time_format)) : QVariant();
}

// Builds one JSON object with an entry per run, where `field` picks the value from a run's data.
// Both keys are written even for a race with one run, e.g. {"1":"Nordhang","2":""} for the course.
template <class Field>
QVariant json_per_run(const std::array<RunData, 2> &runs, Field field)
{
    OrderedRecord record;
    for (int i = 0; i < 2; ++i)
        record.insert(run_keys.at(i), field(runs.at(i)));
    return QString::fromUtf8(OrderedJson::write(OrderedJson::value(record)));
}

// A value of the JSON column for one run; a missing key or value reads as "".
QString json_text(const QVariant &json, int run, const QString &subfield = QString())
{
    return get_json_field(json, run_keys.at(run), subfield).toString();
}

// The event's date when it is stored as "yyyy-MM-dd", else an invalid date.
QDate event_date(const QVariant &value)
{
    const QString text = value.toString();
    return text.size() == 10 ? QDate::fromString(text, date_format) : QDate();
}

// The fallback is applied a second time because the conversion's result may itself be null.
int stored_int(const QVariant &value, int fallback)
{
    const QVariant number = to_whole_number(value, fallback);
    return number.isNull() ? fallback : number.toInt();
}

// Categories whose new races get the federation's groups.
bool takes_federation_groups(int modus)
{
    using Kovra::Rennkategorie;
    for (const Rennkategorie category :
         {Rennkategorie::FISDamen, Rennkategorie::FISHerren, Rennkategorie::DsvPunkterennen,
          Rennkategorie::DsvSchuelerpunkteKat1, Rennkategorie::DsvSchuelerpunkteKat2,
          Rennkategorie::DsvSchuelerpunkteKat3})
        if (modus == int(category))
            return true;
    return false;
}

// When no template matches, nothing is copied and no error is raised, so the race is still stored,
// just without these groups.
void copy_federation_groups(int wettkampf_id)
{
    const QVariant template_id = KovraDatabase::select_one_field(
        QStringLiteral("SELECT id FROM altersklassen_vorlagen WHERE name = :name"), {{QStringLiteral(":name"), fis_dwo}});
    // Only the seeded template: a user's own template of that name is not the federation's.
    if (template_id.isValid() && template_id.toInt() == 1)
        KovraDatabase::altersklassen_aus_vorlage_zuweisen(wettkampf_id, 1);
}

// The order of the steps matters: validate, build the record, take over stored values on an edit,
// clear what does not fit the input, and only then write. Errors are thrown in plain form here;
// speichern adds the heading.
int store(const RaceInput &eingabe)
{
    if (eingabe.name.isEmpty() && eingabe.code.isEmpty() && eingabe.disziplin.isEmpty())
        throw KovraRuntimeException(tr("Das Rennen muss entweder einen Namen, einen Code oder eine Disziplin haben"));

    TableWettkaempfe::Entity race = Wettkampf::datensatz(eingabe);
    const bool edit = eingabe.wettkampf_id.isValid() && !eingabe.wettkampf_id.isNull();
    if (edit) {
        const auto stored = KovraDatabase::fetch_entity<TableWettkaempfe>(eingabe.wettkampf_id);
        if (!stored)
            throw KovraRuntimeException(tr("Das Rennen mit der Id %1 existiert nicht mehr.")
                                            .arg(eingabe.wettkampf_id.toString()));
        // datensatz knows nothing of these columns and leaves them empty or 0, so without this the
        // record for the update would carry blanks in place of the stored values. The event comes
        // from the stored race too, which means an edit cannot move a race to another event. A new
        // column that the dialog does not show belongs in this list.
        race.veranstaltungs_id = stored->veranstaltungs_id;
        race.startzeit3 = stored->startzeit3;
        race.livetiming_id = stored->livetiming_id;
        race.punkteliste = stored->punkteliste;
        race.modus_auslosung_2 = stored->modus_auslosung_2;
        race.alle_startberechtigt_2 = stored->alle_startberechtigt_2;
    }
    // Must follow the takeover above, which brings a stored third start time back. With 1 run both
    // later times are cleared, with 2 runs only the third, with 3 runs neither.
    if (eingabe.laeufe < 2)
        race.startzeit2 = QVariant();
    if (eingabe.laeufe < 3)
        race.startzeit3 = QVariant();
    // The input uses 0 for no number while the column holds NULL; aus_datensatz turns NULL back
    // into 0.
    if (eingabe.startwerk_de_vnr < 1)
        race.startwerk_de_vnr = QVariant();

    // An edit is a single update and leaves the groups alone, even when the category changes; only
    // new races reach the copy below.
    if (edit) {
        KovraDatabase::update_entity(TableWettkaempfe::table_name, race);
        return race.id.toInt();
    }
    // The race and its groups together: a failed copy leaves no race behind.
    KovraTransaction transaction;
    const int id = int(KovraDatabase::insert_entity(TableWettkaempfe::table_name, race));
    if (takes_federation_groups(eingabe.modus))
        copy_federation_groups(id);
    transaction.commit();
    return id;
}

} // namespace

RaceInput RaceInput::aus_datensatz(const TableWettkaempfe::Entity &race)
{
    RaceInput eingabe;
    eingabe.wettkampf_id = race.id;
    eingabe.veranstaltungs_id = race.veranstaltungs_id;
    eingabe.disziplin = race.disziplin.toString();
    eingabe.name = race.name.toString();
    eingabe.code = race.code.toString();
    // qMax also lifts a stored 0 or negative number to 1.
    eingabe.laeufe = qMax(1, stored_int(race.laeufe, 1));
    eingabe.datum = QDate::fromString(race.datum.toString(), date_format);
    // Cutting to five characters accepts times stored with seconds, so "09:30:00" is read as
    // 09:30. An empty column gives an invalid time, which time_value writes back as NULL.
    eingabe.startzeit = QTime::fromString(race.startzeit.toString().left(5), time_format);
    eingabe.startzeit2 = QTime::fromString(race.startzeit2.toString().left(5), time_format);
    // The default already set in the new RaceInput serves as the fallback for a missing category.
    eingabe.modus = stored_int(race.modus, eingabe.modus);
    // A stored mode that is not recognised appears as 0, the value for no mode.
    const auto mode = Kovra::startreihenfolge_from_stored(race.modus_auslosung);
    eingabe.modus_auslosung = mode ? int(*mode) : 0;
    eingabe.modus_wertung = stored_int(race.modus_wertung, 0);
    eingabe.startwerk_de_vnr = stored_int(race.startwerk_de_vnr, 0);
    eingabe.min_zuschlag = stored_int(race.min_zuschlag, 0);
    eingabe.max_punkte = stored_int(race.max_punkte, 0);
    const int penalty = stored_int(race.penalty, 0);
    eingabe.penalty = penalty == 0 ? 30 : penalty;
    eingabe.schiedsrichter = race.schiedsrichter.toString();
    eingabe.rennleiter = race.rennleiter.toString();
    eingabe.trainer = race.trainer.toString();
    eingabe.zeitnehmer = race.zeitnehmer.toString();
    // Course and setter stand directly under the run key, the other fields one level deeper under
    // their own names. The column and key names must match those written in datensatz, since a
    // missing key silently reads as empty.
    for (int run = 0; run < 2; ++run) {
        RunData &data = eingabe.lauf_daten[run];
        data.strecke = json_text(race.strecke, run);
        data.laenge = json_text(race.streckendaten, run, QStringLiteral("laenge"));
        data.homo = json_text(race.streckendaten, run, QStringLiteral("homo"));
        data.hoehe_start = json_text(race.streckendaten, run, QStringLiteral("hoehe_start"));
        data.hoehe_ziel = json_text(race.streckendaten, run, QStringLiteral("hoehe_ziel"));
        data.kurssetzer = json_text(race.kurssetzer, run);
        data.tore = json_text(race.tore, run, QStringLiteral("tore"));
        data.richtungsaenderungen = json_text(race.tore, run, QStringLiteral("richtungsaenderungen"));
        data.wetter = json_text(race.meteo, run, QStringLiteral("wetter"));
        data.schnee = json_text(race.meteo, run, QStringLiteral("schnee"));
        data.temp = json_text(race.meteo, run, QStringLiteral("temp"));
    }
    return eingabe;
}

// Pure conversion: it neither checks the input nor touches the stored race. The rules on run
// count, start number device and kept columns are applied afterwards in store, so the result is
// not yet what gets saved.
TableWettkaempfe::Entity Wettkampf::datensatz(const RaceInput &eingabe)
{
    TableWettkaempfe::Entity race;
    race.id = eingabe.wettkampf_id;
    race.veranstaltungs_id = eingabe.veranstaltungs_id;
    race.disziplin = eingabe.disziplin.isEmpty() ? QVariant() : QVariant(eingabe.disziplin);
    race.name = text_value(eingabe.name);
    race.code = text_value(eingabe.code);
    race.laeufe = eingabe.laeufe;
    race.datum = eingabe.datum.isValid() ? QVariant(eingabe.datum.toString(date_format)) : QVariant();
    race.startzeit = time_value(eingabe.startzeit);
    race.modus = eingabe.modus;
    race.modus_auslosung = eingabe.modus_auslosung;
    race.modus_wertung = eingabe.modus_wertung;
    race.startwerk_de_vnr = eingabe.startwerk_de_vnr;
    // Reads the discipline from the record, so it must come after race.disziplin is set.
    race.f_wert = FWerte::get_f_wert(race.disziplin);
    race.min_zuschlag = eingabe.min_zuschlag;
    race.max_punkte = eingabe.max_punkte;
    race.schiedsrichter = text_value(eingabe.schiedsrichter);
    race.rennleiter = text_value(eingabe.rennleiter);
    race.trainer = text_value(eingabe.trainer);
    const auto &runs = eingabe.lauf_daten;
    race.strecke = json_per_run(runs, [](const RunData &run) { return QVariant(run.strecke); });
    race.streckendaten = json_per_run(runs, [](const RunData &run) {
        return OrderedJson::value({{QStringLiteral("laenge"), run.laenge},
                                   {QStringLiteral("homo"), run.homo},
                                   {QStringLiteral("hoehe_start"), run.hoehe_start},
                                   {QStringLiteral("hoehe_ziel"), run.hoehe_ziel}});
    });
    race.meteo = json_per_run(runs, [](const RunData &run) {
        return OrderedJson::value({{QStringLiteral("wetter"), run.wetter},
                                   {QStringLiteral("schnee"), run.schnee},
                                   {QStringLiteral("temp"), run.temp}});
    });
    race.kurssetzer = json_per_run(runs, [](const RunData &run) { return QVariant(run.kurssetzer); });
    race.tore = json_per_run(runs, [](const RunData &run) {
        return OrderedJson::value({{QStringLiteral("tore"), run.tore},
                                   {QStringLiteral("richtungsaenderungen"), run.richtungsaenderungen}});
    });
    race.startzeit2 = time_value(eingabe.startzeit2);
    race.zeitnehmer = text_value(eingabe.zeitnehmer);
    race.penalty = eingabe.penalty;
    race.alle_startberechtigt_2 = 0;
    return race;
}

// Wraps each KovraError from store, whether a failed check or a database error, into one type with
// the heading in front, so callers need to catch only KovraRuntimeException for these. Exceptions
// of other types pass through unchanged.
int Wettkampf::speichern(const RaceInput &eingabe)
{
    try {
        return store(eingabe);
    } catch (const KovraError &error) {
        throw KovraRuntimeException(tr("Fehler beim Speichern des Rennens:") + QLatin1Char('\n') + error.message);
    }
}

// The two ends are worked out separately. An event starting on 2024-01-10 without a last day gives
// 2024-01-10 to 2024-01-17; with only a last day the range begins 20 years before `heute` and ends
// on that day. The date of today is passed in, so the result depends on the arguments alone.
DateRange Wettkampf::tabellen_datumsbereich(const QVariant &datum_von, const QVariant &datum_bis,
                                                const QDate &heute)
{
    const QDate first = event_date(datum_von);
    const QDate last = event_date(datum_bis);
    DateRange range;
    range.min_date = first.isValid() ? first : heute.addYears(-20);
    if (last.isValid())
        range.max_date = last;
    else if (first.isValid())
        range.max_date = range.min_date.addDays(7);
    else
        range.max_date = heute.addYears(20);
    return range;
}

// Each end falls back by itself: a first day of 2024-01-10 without a last day gives 2024-01-10 to
// 2050-01-01, not the 7 days of the table's range.
DateRange Wettkampf::dialog_datumsbereich(const QVariant &datum_von, const QVariant &datum_bis)
{
    const QDate first = QDate::fromString(datum_von.toString(), date_format);
    const QDate last = QDate::fromString(datum_bis.toString(), date_format);
    return {first.isValid() ? first : QDate(2020, 1, 1), last.isValid() ? last : QDate(2050, 1, 1)};
}

// Joining only the parts present avoids stray blanks: without a code the text is "Slalom (SL)",
// with nothing set it is empty.
QString Wettkampf::box_text(const QVariant &code, const QVariant &name, const QVariant &disziplin)
{
    QStringList parts;
    if (!code.toString().isEmpty())
        parts.append(code.toString());
    if (!name.toString().isEmpty())
        parts.append(name.toString());
    if (!disziplin.toString().isEmpty())
        parts.append(QLatin1Char('(') + disziplin.toString() + QLatin1Char(')'));
    return parts.join(QLatin1Char(' '));
}

QList<BoxEntry> Wettkampf::box_eintraege(int veranstaltungs_id)
{
    const auto rows = KovraDatabase::select(
        QStringLiteral("SELECT id, name, disziplin, code FROM wettkaempfe WHERE veranstaltungs_id = :id ORDER BY id"),
        {{QStringLiteral(":id"), veranstaltungs_id}});
    QList<BoxEntry> items;
    // A query without a result is treated like an event without races.
    if (!rows || rows->isEmpty())
        return {{tr("Keine Wettkämpfe"), 0}};
    // A single race gets no placeholder, so it is the first item of the box; the data 0 marks an
    // entry that stands for no race.
    if (rows->size() > 1)
        items.append({tr("Bitte Wettkampf auswählen"), 0});
    for (const QVariant &row : *rows) {
        const QVariantList values = row.toList();
        // The indexes follow the SELECT list: 0 is the id, 1 the name, 2 the discipline and 3 the
        // code, which box_text takes first.
        items.append({box_text(values.at(3), values.at(1), values.at(2)), values.at(0).toInt()});
    }
    return items;
}
