#include "ui/vorschauaufbau.h"

#include "core/exceptions.h"
#include "core/helper.h"
#include "core/q_worker.h"
#include "database/database.h"
#include "ui/printing.h"
#include "ui/shell/guarded.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QScrollBar>
#include <QSet>
#include <QSqlDatabase>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <deque>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Gives the memory of a freed list back to the system: the many small blocks of a document stay
// with the process otherwise.
void speicher_zurueckgeben()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// The window's share of one step of adding pieces.
constexpr int schritt_ms = 8;

void fuellen(QTextDocument &document, const QString &html, QTextOption::WrapMode umbruch, const QString &stylesheet)
{
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(umbruch);
    document.setDefaultTextOption(option);
    document.setDefaultStyleSheet(stylesheet);
    document.setHtml(html);
}

std::unique_ptr<QTextDocument> dokument(const QString &html, QTextOption::WrapMode umbruch, const QString &stylesheet)
{
    auto document = std::make_unique<QTextDocument>();
    fuellen(*document, html, umbruch, stylesheet);
    return document;
}

QString ohne_eintraege()
{
    return tr("Die Liste hat keine Einträge.");
}

QList<QTextTable *> tabellen(const QTextDocument &document)
{
    QList<QTextTable *> tabellen;
    for (QTextFrame *frame : document.rootFrame()->childFrames())
        if (auto *table = qobject_cast<QTextTable *>(frame))
            tabellen.append(table);
    return tabellen;
}

// The column widths of a laid-out table, read from a row without spans: shares of its width for a
// table that takes a share of the page, its own widths for a table as wide as its content. Empty
// when no row lacks spans.
QList<QTextLength> spaltenbreiten(QTextDocument &document, QTextTable *table)
{
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    const QRectF rahmen = layout->frameBoundingRect(table);
    const bool anteilig = table->format().width().type() == QTextLength::PercentageLength;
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
        QList<QTextLength> breiten;
        for (qsizetype column = 0; column + 1 < links.size(); ++column) {
            const qreal breite = links[column + 1] - links[column];
            breiten.append(anteilig ? QTextLength(QTextLength::PercentageLength, 100.0 * breite / rahmen.width())
                                    : QTextLength(QTextLength::FixedLength, breite));
        }
        return breiten;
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
    QAbstractTextDocumentLayout *layout = ganz.documentLayout();
    QHash<qsizetype, std::pair<QList<QTextLength>, qreal>> spalten;
    for (const qsizetype n : geteilt) {
        QTextTable *table = ganze_tabellen.at(n);
        spalten.insert(n, {spaltenbreiten(ganz, table), layout->frameBoundingRect(table).width()});
    }
    for (const auto &[table, n] : stuecke) {
        const auto [breiten, gesamt] = spalten.value(n);
        if (breiten.size() != table->columns())
            continue;
        QTextTableFormat format = table->format();
        format.setColumnWidthConstraints(breiten);
        if (format.width().type() != QTextLength::PercentageLength)
            format.setWidth(QTextLength(QTextLength::FixedLength, gesamt));
        table->setFormat(format);
    }
}

} // namespace

// The preview as documents of a few rows each, made in the worker's thread and handed to the
// window's thread, which lays them out one step at a time.
struct Vorschauaufbau::Aufbau
{
    std::deque<std::unique_ptr<QTextDocument>> teile;
    Vorlage vorlage;
};

Vorschauaufbau::Vorschauaufbau(QTextEdit *edit, const Umgebung &umgebung, const QString &stylesheet,
                               const QString &wartetext, QObject *parent)
    : QObject(parent), m_edit(edit), m_umgebung(umgebung), m_stylesheet(stylesheet), m_wartetext(wartetext)
{
    // The list as wide as on the printed page, whatever the edit's width: a list laid out to the
    // edit's width would be laid out anew, all of it, whenever the edit's width changes.
    edit->setLineWrapMode(QTextEdit::FixedPixelWidth);
    edit->setLineWrapColumnOrWidth(qRound(Printing::listenseite(edit->logicalDpiX()).width()));
    m_hinweis = new QLabel(wartetext, edit);
    m_hinweis->setStyleSheet(QStringLiteral("QLabel { background-color: #fff4c2; color: black; padding: 3px 8px;"
                                            " border: 1px solid #c8a000; }"));
    m_hinweis->adjustSize();
    m_hinweis->hide();
    // A timer and not a queued call: queued calls run in one pass with the window's other posted
    // work, so a timer (and with it the window's own timers) would wait for two steps at a time.
    m_schritt.setSingleShot(true);
    m_schritt.setInterval(0);
    connect(&m_schritt, &QTimer::timeout, this, guarded("vorschau_installieren", [this] {
                if (auto [nummer, aufbau] = std::exchange(m_naechster, {}); aufbau)
                    fortsetzen(nummer, aufbau);
            }));
}

Vorschauaufbau::~Vorschauaufbau()
{
    if (m_wartend.drucken)
        QApplication::restoreOverrideCursor();
}

void Vorschauaufbau::leeren(const QString &grund)
{
    warten_abbrechen(grund.isEmpty() ? tr("Die Vorschau wurde geleert, bevor die Liste fertig war.") : grund);
    ++m_nummer;
    m_stand.clear();
    m_auswahl.clear();
    m_vorlage = {};
    m_gezeigt.clear();
    m_scroll = 0;
    zeigen(std::make_unique<QTextDocument>());
    beendet();
}

void Vorschauaufbau::zeigen(std::unique_ptr<QTextDocument> document)
{
    QTextDocument *preview = m_edit->document();
    // The edit's own first document goes with setDocument; a preview of ours is freed here.
    const bool unsere = preview->parent() == m_edit;
    document->setParent(m_edit);
    m_edit->setDocument(document.release());
    if (!unsere)
        return;
    preview->setParent(nullptr);
    // Freeing a long list takes longer than the window may pause: it leaves the window's thread.
    preview->moveToThread(nullptr);
    m_umgebung.pool.start(new Worker(QStringLiteral("vorschau_freigeben"),
                                     [frueher = std::shared_ptr<QTextDocument>(preview)]() mutable {
                                         frueher.reset();
                                         speicher_zurueckgeben();
                                         return QVariant();
                                     }));
}

bool Vorschauaufbau::aufbauen(const QString &stand, Bauen bauen)
{
    const QString neuer_stand = stand + QLatin1Char('|') + KovraDatabase::datenstand();
    if (neuer_stand == m_stand)
        return false;
    // A print waits for the list of its choice, which newer data only bring up to date.
    if (stand != m_auswahl)
        warten_abbrechen(tr("Eine andere Liste wurde gewählt, bevor die Liste fertig war."));
    ++m_nummer;
    m_stand = neuer_stand;
    m_auswahl = stand;
    m_vorlage = {};
    m_laeuft = true;
    hinweis_zeigen(true);
    const quint64 nummer = m_nummer;
    auto aufbau = std::make_shared<Aufbau>();
    const QTextOption::WrapMode umbruch = m_edit->wordWrapMode();
    const QSizeF seite = Printing::listenseite(m_edit->logicalDpiX());
    const QString db_file = QSqlDatabase::database().databaseName();
    const QString stylesheet = m_stylesheet;
    QThread *gui = thread();
    auto *worker = new Worker(QStringLiteral("vorschau_aufbauen"), [aufbau, bauen = std::move(bauen), umbruch, seite,
                                                                     db_file, stylesheet, gui]() mutable {
        Liste liste;
        {
            // A large list takes longer to read than the window may pause.
            const KovraReadConnection verbindung(db_file);
            liste = bauen();
        }
        aufbau->vorlage = {liste.ganz.isEmpty() ? liste.teile.value(0) : liste.ganz, liste.leer, liste.meldung};
        for (const QString &html : std::as_const(liste.teile))
            aufbau->teile.push_back(dokument(html, umbruch, stylesheet));
        if (aufbau->teile.size() > 1 && !liste.ganz.isEmpty())
            spalten_angleichen(aufbau->teile, *dokument(liste.ganz, umbruch, stylesheet), seite);
        for (const auto &teil : aufbau->teile)
            teil->moveToThread(gui);
        return QVariant(true);
    });
    connect(worker->is_signals, &WorkerSignals::result, this,
            guarded("vorschau_installieren", [this, nummer, aufbau] { installieren(nummer, aufbau); }));
    connect(worker->is_signals, &WorkerSignals::error, this,
            guarded("vorschau_installieren", [this, nummer](const QString &text) {
                if (m_umgebung.closing() || nummer != m_nummer)
                    return;
                zeigen(std::make_unique<QTextDocument>());
                m_gezeigt.clear();
                m_edit->setPlainText(text);
                // A list that could not be made is not printed.
                m_vorlage = {{}, false, text};
                beendet();
            }));
    m_umgebung.pool.start(worker);
    return true;
}

void Vorschauaufbau::installieren(quint64 nummer, const std::shared_ptr<Aufbau> &aufbau)
{
    if (m_umgebung.closing() || nummer != m_nummer)
        return;
    m_vorlage = aufbau->vorlage;
    // The list shown so far stays until its successor is there. A list built anew with newer data
    // comes back to where it was scrolled to.
    m_scroll = m_gezeigt == m_auswahl ? m_edit->verticalScrollBar()->value() : 0;
    m_gezeigt = m_auswahl;
    if (aufbau->teile.empty()) {
        zeigen(std::make_unique<QTextDocument>());
        if (!m_vorlage.meldung.isEmpty())
            m_edit->setPlainText(m_vorlage.meldung);
        beendet();
        return;
    }
    std::unique_ptr<QTextDocument> document = std::move(aufbau->teile.front());
    aufbau->teile.pop_front();
    // The pieces added later are no steps for the user to undo.
    document->setUndoRedoEnabled(false);
    zeigen(std::move(document));
    weiter(nummer, aufbau);
}

void Vorschauaufbau::weiter(quint64 nummer, const std::shared_ptr<Aufbau> &aufbau)
{
    QScrollBar *bar = m_edit->verticalScrollBar();
    if (m_scroll > 0 && (bar->maximum() >= m_scroll || aufbau->teile.empty())) {
        bar->setValue(m_scroll);
        m_scroll = 0;
    }
    if (aufbau->teile.empty()) {
        m_edit->document()->setUndoRedoEnabled(true);
        beendet();
        return;
    }
    m_naechster = {nummer, aufbau};
    m_schritt.start();
}

void Vorschauaufbau::fortsetzen(quint64 nummer, const std::shared_ptr<Aufbau> &aufbau)
{
    if (m_umgebung.closing() || nummer != m_nummer)
        return;
    QTextDocument *document = m_edit->document();
    QElapsedTimer schritt;
    schritt.start();
    while (!aufbau->teile.empty() && schritt.elapsed() < schritt_ms) {
        QTextCursor ende(document);
        ende.movePosition(QTextCursor::End);
        ende.insertFragment(QTextDocumentFragment(aufbau->teile.front().get()));
        aufbau->teile.pop_front();
        // Laid out now, piece by piece: left to the layout's own steps, a long list would be laid
        // out later in steps that grow to the whole list.
        document->documentLayout()->documentSize();
    }
    weiter(nummer, aufbau);
}

void Vorschauaufbau::beendet()
{
    m_laeuft = false;
    hinweis_zeigen(false);
    emit fertig();
    warten_beenden();
}

void Vorschauaufbau::wenn_fertig(std::function<void(const PrintJob::Source &)> drucken,
                                 std::function<void(const QString &)> melden)
{
    Wartend wartend{std::move(drucken), std::move(melden)};
    if (!m_laeuft) {
        ausfuehren(wartend);
        return;
    }
    if (!m_wartend.drucken) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_umgebung.status(m_wartetext);
    }
    m_wartend = std::move(wartend);
}

void Vorschauaufbau::warten_beenden()
{
    if (!m_wartend.drucken)
        return;
    const Wartend wartend = std::exchange(m_wartend, {});
    QApplication::restoreOverrideCursor();
    m_umgebung.status({});
    ausfuehren(wartend);
}

void Vorschauaufbau::warten_abbrechen(const QString &grund)
{
    if (!m_wartend.drucken)
        return;
    const Wartend wartend = std::exchange(m_wartend, {});
    QApplication::restoreOverrideCursor();
    m_umgebung.status({});
    wartend.melden(Printing::abgebrochen(grund));
}

void Vorschauaufbau::ausfuehren(const Wartend &wartend) const
{
    if (m_vorlage.html.isEmpty() || m_vorlage.leer)
        wartend.melden(Printing::abgebrochen(m_vorlage.meldung.isEmpty() ? ohne_eintraege() : m_vorlage.meldung));
    else
        wartend.drucken(druckquelle());
}

PrintJob::Source Vorschauaufbau::druckquelle() const
{
    PrintJob::Source quelle;
    quelle.fill = [html = m_vorlage.html, umbruch = m_edit->wordWrapMode(), stylesheet = m_stylesheet](
                      QTextDocument &document) { fuellen(document, html, umbruch, stylesheet); };
    quelle.screen_dpi = m_edit->logicalDpiX();
    return quelle;
}

void Vorschauaufbau::hinweis_zeigen(bool zeigen)
{
    if (!m_hinweis)
        return;
    if (zeigen) {
        m_hinweis->move(qMax(0, m_edit->width() - m_hinweis->width() - 24), 6);
        m_hinweis->raise();
    }
    m_hinweis->setVisible(zeigen);
}
