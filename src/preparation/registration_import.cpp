/*
 * Stores events and registrations that the registration system has sent. Both public methods take
 * the same path: `entries` pulls the list out of the answer, a map says which key fills which
 * column, and `insert_ignoring_collisions` builds one INSERT with its parameters. Collisions are
 * left to the database, so the counts come from what it reports as inserted. An event has to be
 * stored before its registrations, because `meldungen_to_db` looks up its local id.
 */
#include "preparation/registration_import.h"

#include "core/exceptions.h"
#include "core/helper.h"
#include "database/database.h"
#include "database/table_definitions_base.h"
#include "database/transaction.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtDebug>

namespace {

// The list under "r", or nothing when the answer holds no non-empty list.
std::optional<QVariantList> entries(const QVariant &answer)
{
    if (answer.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariant r = answer.toMap().value(QStringLiteral("r"));
    // An empty list is turned away here because the callers need at least one row: VALUES without
    // a tuple is no valid SQL, and `meldungen_to_db` reads the first entry.
    if (r.typeId() != QMetaType::QVariantList || r.toList().isEmpty())
        return std::nullopt;
    return r.toList();
}

// One multi-row insert of `rows` that skips rows colliding with stored ones. Each row gives the
// values of `columns` by the same names.
QString insert_ignoring_collisions(const QString &table, const QStringList &columns, const QVariantList &rows,
                                   const std::function<QVariant(const QVariantMap &, const QString &)> &value,
                                   QVariantMap &params)
{
    // For columns a and b and two rows the tuples are "(:a_0, :b_0)" and "(:a_1, :b_1)"; the row
    // number keeps the parameter names apart. Table and column names become part of the SQL text
    // itself, so only constants from the code belong there, while the values go through `params`.
    QStringList tuples;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QStringList placeholders;
        for (const QString &column : columns) {
            const QString placeholder = QStringLiteral(":%1_%2").arg(column).arg(i);
            placeholders.append(placeholder);
            // The row is asked through `value` rather than directly, so a caller can convert a
            // field or supply a column the answer lacks.
            params.insert(placeholder, value(rows.at(i).toMap(), column));
        }
        tuples.append(u'(' + placeholders.join(QStringLiteral(", ")) + u')');
    }
    // This form of arg() fills the three markers in one pass, so a "%" in an inserted text is not
    // taken for a marker.
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3 ON CONFLICT DO NOTHING")
        .arg(table, columns.join(QStringLiteral(", ")), tuples.join(QStringLiteral(", ")));
}

} // namespace

RegistrationImport::Veranstaltungen RegistrationImport::veranstaltungen_to_db(const QVariant &answer)
{
    const std::optional<QVariantList> events = entries(answer);
    if (!events)
        throw KovraApplicationError(tr("Die Webservice-Antwort konnte nicht verarbeitet werden, oder im Meldesystem "
                                       "sind keine Veranstaltungen für diesen Zeitraum vorhanden."));
    // Column -> key of the answer.
    static const QMap<QString, QString> keys{{"id_meldesystem", "id"},
                                             {"bezeichnung", "bezeichnung"},
                                             {"bezeichnung_kurz", "bezeichnung_kurz"},
                                             {"ort", "ort"},
                                             {"datum_von", "datum"},
                                             {"disziplinen_meldesystem", "disziplinen"}};
    QVariantMap params;
    const QString sql = insert_ignoring_collisions(
        QStringLiteral("veranstaltungen"), keys.keys(), *events,
        [](const QVariantMap &event, const QString &column) {
            const QVariant value = event.value(keys.value(column));
            // The id goes through the same conversion as in the lookup of `meldungen_to_db`, so
            // that both sides compare alike.
            return column == QLatin1String("id_meldesystem") ? to_whole_number(value) : value;
        },
        params);

    Veranstaltungen result;
    // Events and their races belong in one transaction. An event stored without its races would
    // stay without them, because a later run skips it as a collision.
    KovraTransaction transaction;
    const QVariantList inserted =
        KovraDatabase::select(sql + QStringLiteral(" RETURNING id, disziplinen_meldesystem"), params)
            .value_or(QVariantList());
    // RETURNING lists only the rows really inserted, so an event that was already stored does not
    // get its races a second time.
    for (const QVariant &row : inserted) {
        const QVariantList values = row.toList();
        // The disciplines arrive as one text separated by commas, with or without blanks after
        // them. A name that is not in the table gives no race.
        for (const QString &entry : values.value(1).toString().split(u',')) {
            const QString name = entry.trimmed();
            for (const auto &[long_name, code] : TableWettkaempfe::disziplin_kurznamen) {
                if (long_name != name)
                    continue;
                KovraDatabase::exec(QStringLiteral("INSERT INTO wettkaempfe (veranstaltungs_id, name, disziplin, "
                                                   "laeufe) VALUES (:veranstaltungs_id, :name, :disziplin, 2)"),
                                    {{":veranstaltungs_id", values.value(0)}, {":name", name}, {":disziplin", code}});
                ++result.wettkaempfe;
            }
        }
    }
    transaction.commit();
    result.veranstaltungen = int(inserted.size());
    return result;
}

int RegistrationImport::meldungen_to_db(const QVariant &answer)
{
    const std::optional<QVariantList> meldungen = entries(answer);
    if (!meldungen)
        throw KovraApplicationError(tr("Die Webservice-Antwort konnte nicht verarbeitet werden, oder im Meldesystem "
                                       "liegen keine Meldungen für diese Veranstaltung vor."));
    // The first registration decides the event for the whole list, so one answer must hold the
    // registrations of a single event.
    const QVariant id_meldesystem = meldungen->first().toMap().value(QStringLiteral("veranstaltungs_id"));
    const QVariant veranstaltungs_id =
        KovraDatabase::select_one_field(QStringLiteral("SELECT id FROM veranstaltungen WHERE id_meldesystem = :id"),
                                        {{":id", to_whole_number(id_meldesystem)}});
    if (!veranstaltungs_id.isValid())
        throw KovraApplicationError(
            tr("In der lokalen Datenbank wurde keine Veranstaltung mit der Meldesystem-ID {0} gefunden.")
                .replace("{0}", id_meldesystem.toString()));
    // Logged before the insert, so the log also holds the registrations that the database then
    // skips as collisions.
    for (const QVariant &meldung : *meldungen)
        qInfo().noquote() << "Meldung: "
                                 + QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(meldung.toMap()))
                                                         .toJson(QJsonDocument::Compact));

    // Column -> key of the answer.
    static const QMap<QString, QString> keys{{"name", "name"},
                                             {"vorname", "vorname"},
                                             {"geschlecht", "geschlecht"},
                                             {"jahrgang", "jahrgang"},
                                             {"verein", "verein"},
                                             {"verband", "verband"},
                                             {"disziplinen_meldesystem", "disziplinen"},
                                             {"handy", "handy"},
                                             {"email", "email"},
                                             {"id_meldesystem", "id"}};
    QStringList columns = keys.keys();
    // The local event id has no key in the answer; the function below supplies the same value for
    // each row.
    columns.prepend(QStringLiteral("veranstaltungs_id"));
    QVariantMap params;
    const QString sql = insert_ignoring_collisions(
        QStringLiteral("wettkaempfer"), columns, *meldungen,
        [&veranstaltungs_id](const QVariantMap &meldung, const QString &column) {
            if (column == QLatin1String("veranstaltungs_id"))
                return veranstaltungs_id;
            const QVariant value = meldung.value(keys.value(column));
            const bool whole = column == QLatin1String("jahrgang") || column == QLatin1String("id_meldesystem");
            return whole ? to_whole_number(value) : value;
        },
        params);
    // Rows skipped as collisions are not in this count, so it can be smaller than the number of
    // registrations, down to 0.
    return KovraDatabase::exec(sql, params);
}
