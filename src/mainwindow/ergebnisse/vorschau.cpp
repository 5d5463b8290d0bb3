// The preview of the result list: gathered from the database in the GUI thread, rendered and laid
// into a document on a worker, installed when it is still the newest refresh.

#include "mainwindow/ergebnisse/ergebnisse_controller.h"

#include "core/exceptions.h"
#include "core/q_worker.h"
#include "database/database.h"
#include "ui/form/page_ergebnisse.h"
#include "ui/shell/guarded.h"

#include <QDate>
#include <QTextDocument>
#include <QTextEdit>
#include <QThread>

namespace {

const QString vorschau_stylesheet = QStringLiteral(
    "body { font-family: 'DejaVu Sans Mono', monospace; color: black; background-color: white; }"
    " td, th { color: black; font-family: 'DejaVu Sans Mono', monospace; font-size: 9pt; }");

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

// The document of the preview, made in the worker's thread and handed to the GUI thread.
struct Vorschaudokument
{
    std::unique_ptr<QTextDocument> document;
};

} // namespace

void ErgebnisseController::vorschau_update(const Auswahl &a)
{
    const auto veranstaltung = veranstaltung_of(a.wettkampf.veranstaltungs_id);
    if (!veranstaltung)
        return;
    QList<Vorschauliste> listen;
    try {
        Vorschauliste liste{a.druck(*veranstaltung), {}, Ergebnisse::ergebnisliste(a.liste())};
        liste.daten = Ergebnisse::ergebnisliste_html_daten(liste.auswahl);
        listen.append(liste);
        if (a.wertung() == Ergebnisse::ModusGesamtzeit::Penalty) {
            // The same runners once more with added times, for comparison.
            Ergebnisse::Auswahl addition = a.liste();
            addition.wertungsmodus = Ergebnisse::ModusGesamtzeit::Addition;
            Vorschauliste ohne_penalty{a.druck(*veranstaltung), {}, Ergebnisse::ergebnisliste(addition)};
            ohne_penalty.auswahl.show_penalty = false;
            ohne_penalty.daten = Ergebnisse::ergebnisliste_html_daten(ohne_penalty.auswahl);
            listen.append(ohne_penalty);
        }
    } catch (const KovraRuntimeException &error) {
        // A race the list cannot be computed for (a stored penalty percentage above 100): the
        // preview says why and the page stays usable.
        m_pages.ergebnisse.textEditErgebnisseVorschau->setPlainText(error.message);
        return;
    }
    vorschau_render(std::move(listen));
}

void ErgebnisseController::vorschau_render(QList<Vorschauliste> listen)
{
    const quint64 refresh = m_state.refresh;
    auto ergebnis = std::make_shared<Vorschaudokument>();
    QThread *gui = thread();
    auto *worker = new Worker(QStringLiteral("ergebnisliste_html"), [listen = std::move(listen), ergebnis, gui] {
        QStringList teile;
        for (const Vorschauliste &liste : listen)
            teile << Ergebnisse::ergebnisliste_html(liste.auswahl, liste.daten, liste.starter);
        auto document = std::make_unique<QTextDocument>();
        document->setDefaultStyleSheet(vorschau_stylesheet);
        document->setHtml(teile.join(QStringLiteral("<div style=\"page-break-after: always\"></div>")));
        document->moveToThread(gui);
        ergebnis->document = std::move(document);
        return QVariant(true);
    });
    connect(worker->is_signals, &WorkerSignals::result, this, guarded("ergebnisse_vorschau", [this, refresh, ergebnis] {
                vorschau_install(refresh, std::move(ergebnis->document));
            }));
    connect(worker->is_signals, &WorkerSignals::error, this, guarded("ergebnisse_vorschau", [this, refresh](const QString &text) {
                if (!m_services.closing() && refresh == m_state.refresh)
                    m_pages.ergebnisse.textEditErgebnisseVorschau->setPlainText(text);
            }));
    m_pages.threadpool.start(worker);
}

void ErgebnisseController::vorschau_install(quint64 refresh, std::unique_ptr<QTextDocument> document)
{
    if (m_services.closing() || refresh != m_state.refresh || !document)
        return;
    QTextEdit *edit = m_pages.ergebnisse.textEditErgebnisseVorschau;
    // The edit's own first document goes with setDocument; an earlier preview is ours to delete.
    QTextDocument *earlier_preview = edit->document()->parent() == edit ? edit->document() : nullptr;
    document->setParent(edit);
    edit->setDocument(document.release());
    if (earlier_preview)
        earlier_preview->deleteLater();
}
