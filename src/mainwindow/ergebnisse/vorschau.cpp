// The preview of the result list: read on its own connection, rendered and parsed into documents
// of a few rows each on a worker, and installed piece by piece while it is still the newest
// refresh, so no single step of the window reads or lays out the whole list.

#include "mainwindow/ergebnisse/ergebnisse_controller.h"

#include "core/exceptions.h"
#include "core/q_worker.h"
#include "database/database.h"
#include "ui/form/page_ergebnisse.h"
#include "ui/shell/guarded.h"

#include <QAbstractTextDocumentLayout>
#include <QDate>
#include <QElapsedTimer>
#include <QSet>
#include <QSqlDatabase>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>
#include <QThread>
#include <QTimer>

#include <deque>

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

// Small enough that laying out one piece leaves the window responsive.
constexpr int zeilen_je_teil = 15;
// The GUI thread's share of one step of installing the preview.
constexpr int schritt_ms = 8;
// Not empty: Qt gives the break of an empty division to the block after it, which then ends its page.
const QString seitenumbruch = QStringLiteral("<div style=\"page-break-after: always\">&nbsp;</div>");

std::unique_ptr<QTextDocument> dokument(const QString &html, QTextOption::WrapMode umbruch)
{
    auto document = std::make_unique<QTextDocument>();
    QTextOption option = document->defaultTextOption();
    option.setWrapMode(umbruch);
    document->setDefaultTextOption(option);
    document->setDefaultStyleSheet(vorschau_stylesheet);
    document->setHtml(html);
    return document;
}

QList<QTextTable *> tabellen(const QTextDocument &document)
{
    QList<QTextTable *> tabellen;
    for (QTextFrame *frame : document.rootFrame()->childFrames())
        if (auto *table = qobject_cast<QTextTable *>(frame))
            tabellen.append(table);
    return tabellen;
}

// The column widths of a laid-out table as shares of its width, read from a row without spans.
QList<QTextLength> spaltenanteile(QTextDocument &document, QTextTable *table)
{
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    const QRectF rahmen = layout->frameBoundingRect(table);
    for (int row = 0; row < table->rows(); ++row) {
        QList<qreal> links;
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            if (cell.columnSpan() != 1)
                break;
            links.append(layout->blockBoundingRect(cell.firstCursorPosition().block()).left());
        }
        if (links.size() != table->columns() || rahmen.width() <= 0)
            continue;
        links.append(rahmen.right());
        QList<QTextLength> anteile;
        for (qsizetype column = 0; column + 1 < links.size(); ++column)
            anteile.append(
                QTextLength(QTextLength::PercentageLength, 100.0 * (links[column + 1] - links[column]) / rahmen.width()));
        return anteile;
    }
    return {};
}

// A table cut into pieces would size its columns piece by piece; each piece gets the columns the
// whole table has on the printed page, so preview and print look as one table.
void spalten_angleichen(const std::deque<std::unique_ptr<QTextDocument>> &teile, QTextDocument &ganz,
                        const QSizeF &seite)
{
    ganz.setPageSize(seite);
    ganz.documentLayout()->documentSize();
    const QList<QTextTable *> ganze_tabellen = tabellen(ganz);
    // The tables of the pieces in order, numbered by the table of the whole they belong to: the
    // first table of every piece after the first goes on from the piece before.
    QList<std::pair<QTextTable *, qsizetype>> stuecke;
    QSet<qsizetype> geteilt;
    qsizetype nummer = -1;
    for (std::size_t t = 0; t < teile.size(); ++t) {
        const QList<QTextTable *> eigene = tabellen(*teile[t]);
        for (qsizetype i = 0; i < eigene.size(); ++i) {
            if (t > 0 && i == 0)
                geteilt.insert(nummer);
            else
                ++nummer;
            stuecke.append({eigene.at(i), nummer});
        }
    }
    if (nummer + 1 != ganze_tabellen.size())
        return;
    QHash<qsizetype, QList<QTextLength>> anteile;
    for (const qsizetype n : geteilt)
        anteile.insert(n, spaltenanteile(ganz, ganze_tabellen.at(n)));
    for (const auto &[table, n] : stuecke) {
        const QList<QTextLength> breiten = anteile.value(n);
        if (breiten.size() != table->columns())
            continue;
        QTextTableFormat format = table->format();
        format.setColumnWidthConstraints(breiten);
        table->setFormat(format);
    }
}

} // namespace

// The preview as documents of a few rows each, made in the worker's thread and handed to the
// GUI thread, which lays them out one step at a time.
struct ErgebnisseController::Vorschaudokument
{
    std::deque<std::unique_ptr<QTextDocument>> teile;
    // Why the list cannot be shown, instead of it.
    QString meldung;
};

QList<ErgebnisseController::Vorschauliste> ErgebnisseController::vorschaulisten(const Auswahl &a)
{
    const auto veranstaltung = veranstaltung_of(a.wettkampf.veranstaltungs_id);
    if (!veranstaltung)
        return {};
    Vorschauliste liste{a.druck(*veranstaltung), {}, Ergebnisse::ergebnisliste(a.liste())};
    liste.daten = Ergebnisse::ergebnisliste_html_daten(liste.auswahl);
    QList<Vorschauliste> listen{liste};
    if (a.wertung() == Ergebnisse::ModusGesamtzeit::Penalty) {
        // The same runners once more with added times, for comparison.
        Ergebnisse::Auswahl addition = a.liste();
        addition.wertungsmodus = Ergebnisse::ModusGesamtzeit::Addition;
        Vorschauliste ohne_penalty{a.druck(*veranstaltung), {}, Ergebnisse::ergebnisliste(addition)};
        ohne_penalty.auswahl.show_penalty = false;
        ohne_penalty.daten = Ergebnisse::ergebnisliste_html_daten(ohne_penalty.auswahl);
        listen.append(ohne_penalty);
    }
    return listen;
}

std::shared_ptr<QTextDocument> ErgebnisseController::vorschau_leeren()
{
    QTextEdit *edit = m_pages.ergebnisse.textEditErgebnisseVorschau;
    QTextDocument *preview = edit->document();
    // The edit's own first document stays with the edit.
    if (preview->parent() != edit) {
        edit->clear();
        return nullptr;
    }
    edit->setDocument(new QTextDocument(edit));
    preview->setParent(nullptr);
    // Freeing a long list takes longer than the window may pause: it leaves the GUI thread.
    preview->moveToThread(nullptr);
    return std::shared_ptr<QTextDocument>(preview);
}

void ErgebnisseController::vorschau_update(const Auswahl &a, std::shared_ptr<QTextDocument> frueher)
{
    const quint64 refresh = m_state.refresh;
    auto ergebnis = std::make_shared<Vorschaudokument>();
    QTextEdit *edit = m_pages.ergebnisse.textEditErgebnisseVorschau;
    const QTextOption::WrapMode umbruch =
        edit->lineWrapMode() == QTextEdit::NoWrap ? QTextOption::NoWrap : edit->wordWrapMode();
    const QSizeF seite = Printing::listenseite(edit->logicalDpiX());
    const QString db_file = QSqlDatabase::database().databaseName();
    QThread *gui = thread();
    auto *worker = new Worker(QStringLiteral("ergebnisliste_html"), [a, ergebnis, umbruch, seite, db_file, gui,
                                                                     frueher = std::move(frueher)]() mutable {
        frueher.reset();
        // A large race takes longer to read than the window may pause.
        const KovraReadConnection verbindung(db_file);
        QList<Vorschauliste> listen;
        try {
            listen = vorschaulisten(a);
        } catch (const KovraRuntimeException &error) {
            // A race the list cannot be computed for (a stored penalty percentage above 100): the
            // preview says why and the page stays usable.
            ergebnis->meldung = error.message;
            return QVariant(true);
        }
        QStringList teile;
        for (const Vorschauliste &liste : listen) {
            QStringList eigene =
                Ergebnisse::ergebnisliste_html_teile(liste.auswahl, liste.daten, liste.starter, zeilen_je_teil);
            if (!teile.isEmpty())
                teile.last() += seitenumbruch + eigene.takeFirst();
            teile += eigene;
        }
        for (const QString &html : teile)
            ergebnis->teile.push_back(dokument(html, umbruch));
        if (ergebnis->teile.size() > 1) {
            QStringList ganz;
            for (const Vorschauliste &liste : listen)
                ganz << Ergebnisse::ergebnisliste_html(liste.auswahl, liste.daten, liste.starter);
            spalten_angleichen(ergebnis->teile, *dokument(ganz.join(seitenumbruch), umbruch), seite);
        }
        for (const auto &teil : ergebnis->teile)
            teil->moveToThread(gui);
        return QVariant(true);
    });
    connect(worker->is_signals, &WorkerSignals::result, this, guarded("ergebnisse_vorschau", [this, refresh, ergebnis] {
                vorschau_install(refresh, ergebnis);
            }));
    connect(worker->is_signals, &WorkerSignals::error, this, guarded("ergebnisse_vorschau", [this, refresh](const QString &text) {
                if (!m_services.closing() && refresh == m_state.refresh)
                    m_pages.ergebnisse.textEditErgebnisseVorschau->setPlainText(text);
            }));
    m_pages.threadpool.start(worker);
}

void ErgebnisseController::vorschau_install(quint64 refresh, const std::shared_ptr<Vorschaudokument> &vorschau)
{
    if (m_services.closing() || refresh != m_state.refresh)
        return;
    QTextEdit *edit = m_pages.ergebnisse.textEditErgebnisseVorschau;
    if (!vorschau->meldung.isEmpty())
        edit->setPlainText(vorschau->meldung);
    if (vorschau->teile.empty())
        return;
    // The edit's own first document goes with setDocument; an earlier preview is ours to delete.
    QTextDocument *earlier_preview = edit->document()->parent() == edit ? edit->document() : nullptr;
    std::unique_ptr<QTextDocument> document = std::move(vorschau->teile.front());
    vorschau->teile.pop_front();
    // The pieces added later are no steps for the user to undo.
    document->setUndoRedoEnabled(false);
    document->setParent(edit);
    edit->setDocument(document.release());
    if (earlier_preview)
        earlier_preview->deleteLater();
    vorschau_weiter(refresh, vorschau);
}

void ErgebnisseController::vorschau_weiter(quint64 refresh, const std::shared_ptr<Vorschaudokument> &vorschau)
{
    if (vorschau->teile.empty()) {
        m_pages.ergebnisse.textEditErgebnisseVorschau->document()->setUndoRedoEnabled(true);
        emit vorschau_fertig();
        return;
    }
    QTimer::singleShot(0, this, guarded("ergebnisse_vorschau", [this, refresh, vorschau] {
                           vorschau_fortsetzen(refresh, vorschau);
                       }));
}

void ErgebnisseController::vorschau_fortsetzen(quint64 refresh, const std::shared_ptr<Vorschaudokument> &vorschau)
{
    if (m_services.closing() || refresh != m_state.refresh)
        return;
    QTextDocument *document = m_pages.ergebnisse.textEditErgebnisseVorschau->document();
    QElapsedTimer schritt;
    schritt.start();
    while (!vorschau->teile.empty() && schritt.elapsed() < schritt_ms) {
        QTextCursor ende(document);
        ende.movePosition(QTextCursor::End);
        ende.insertFragment(QTextDocumentFragment(vorschau->teile.front().get()));
        vorschau->teile.pop_front();
    }
    vorschau_weiter(refresh, vorschau);
}
