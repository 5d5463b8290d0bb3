// The preview of the result list: read on its own connection, rendered and parsed into documents
// of a few rows each on a worker, and installed piece by piece (see PreviewBuilder).

#include "mainwindow/ergebnisse/results_preview.h"

#include "core/exceptions.h"
#include "core/helper.h"
#include "database/database.h"
#include "ui/shell/guarded.h"

#include <QDate>

namespace {

std::optional<QVariantMap> veranstaltung_of(const QVariant &veranstaltung_id)
{
    const auto rows = KovraDatabase::select(
        QStringLiteral("SELECT bezeichnung, ort, datum_von FROM veranstaltungen WHERE id = :id"),
        {{QStringLiteral(":id"), veranstaltung_id}}, KovraDatabase::ReturnType::Dict);
    if (!rows || rows->isEmpty())
        return std::nullopt;
    QVariantMap veranstaltung = rows->first().toMap();
    veranstaltung[QStringLiteral("datum_von")] =
        QDate::fromString(veranstaltung.value(QStringLiteral("datum_von")).toString(), Qt::ISODate)
            .toString(QStringLiteral("dd.MM.yyyy"));
    return veranstaltung;
}

// Small enough that laying out one piece leaves the window responsive.
constexpr int zeilen_je_teil = 15;
// How often the preview looks for times stored meanwhile.
constexpr int follow_interval_ms = 2000;
// Not empty: Qt gives the break of an empty division to the block after it, which then ends its page.
const QString seitenumbruch = QStringLiteral("<div style=\"page-break-after: always\">&nbsp;</div>");

// One printed list of the preview: its choice, its database data and its rows.
struct Vorschauliste
{
    Ergebnisse::Druckauswahl auswahl;
    Ergebnisse::Druckdaten daten;
    QList<OrderedRecord> starter;
};

// The lists of the preview with their data; none without an event row.
QList<Vorschauliste> vorschaulisten(const ResultsChoice &a)
{
    const auto veranstaltung = veranstaltung_of(a.wettkampf.veranstaltungs_id);
    if (!veranstaltung)
        return {};
    const auto vorschauliste = [](const Ergebnisse::Auswahl &auswahl, const Ergebnisse::Druckauswahl &druck) {
        Ergebnisse::Druckliste liste = Ergebnisse::druckliste(auswahl, druck);
        return Vorschauliste{druck, std::move(liste.daten), std::move(liste.starter)};
    };
    QList<Vorschauliste> listen{vorschauliste(a.liste(), a.druck(*veranstaltung))};
    if (a.wertung() == Ergebnisse::ModusGesamtzeit::Penalty) {
        // The same runners once more with added times, for comparison.
        Ergebnisse::Auswahl addition = a.liste();
        addition.wertungsmodus = Ergebnisse::ModusGesamtzeit::Addition;
        Ergebnisse::Druckauswahl druck = a.druck(*veranstaltung);
        druck.show_penalty = false;
        listen.append(vorschauliste(addition, druck));
    }
    return listen;
}

} // namespace

const QString ResultsPreview::vorschau_stylesheet = QStringLiteral(
    "body { font-family: 'DejaVu Sans Mono', monospace; color: black; background-color: white; }"
    " td, th { color: black; font-family: 'DejaVu Sans Mono', monospace; font-size: 9pt; }");

ResultsPreview::ResultsPreview(QObject *parent, QTextEdit *edit, const PreviewBuilder::Environment &umgebung,
                               const std::function<void(QTimer &, int)> &start_timer)
    : QObject(parent),
      m_builder(new PreviewBuilder(edit, umgebung, vorschau_stylesheet, ::tr("Ergebnisliste wird aufgebaut …"), this))
{
    m_follow.setObjectName(QStringLiteral("ergebnisse_vorschau_folgen"));
    // A build under way is let finish: data that change more often than a long list builds
    // would restart it for ever.
    connect(&m_follow, &QTimer::timeout, this,
            guarded("ergebnisse_vorschau_folgen", [this, closing = umgebung.closing] {
                if (!closing() && m_builder->is_done())
                    follow_data();
            }));
    start_timer(m_follow, follow_interval_ms);
}

void ResultsPreview::follow_data()
{
    if (!m_builder->holds_list())
        return;
    // The race's own record may have changed too (its runs, its scoring).
    ResultsChoice a = m_auswahl;
    if (const auto race = KovraDatabase::fetch_entity<TableWettkaempfe>(a.wettkampf_id))
        a.wettkampf = *race;
    vorschau_update(a);
}

void ResultsPreview::vorschau_update(const ResultsChoice &a)
{
    m_auswahl = a;
    const QString stand = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                              .arg(a.wettkampf_id)
                              .arg(a.lauf)
                              .arg(a.verband)
                              .arg(int(a.verband_modus))
                              .arg(int(a.ak_modus))
                              .arg(a.team_size)
                              .arg(a.zwischenzeiten);
    m_builder->build(stand, [a] {
        QList<Vorschauliste> listen;
        try {
            listen = vorschaulisten(a);
        } catch (const KovraRuntimeException &error) {
            // A race the list cannot be computed for (a stored penalty percentage above 100): the
            // preview says why and the page stays usable.
            return PreviewBuilder::List{{}, error.message};
        }
        QStringList teile;
        bool leer = true;
        for (const Vorschauliste &liste : listen) {
            leer = leer && liste.starter.isEmpty();
            QStringList eigene =
                Ergebnisse::ergebnisliste_html_teile(liste.auswahl, liste.daten, liste.starter, zeilen_je_teil);
            if (!teile.isEmpty())
                teile.last() += seitenumbruch + eigene.takeFirst();
            teile += eigene;
        }
        return PreviewBuilder::List{teile, {}, leer};
    });
}
