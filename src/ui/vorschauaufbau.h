#pragma once
// The printable preview of a long list in a text edit (result lists, start lists). A worker reads
// the list on a connection of its own and parses it into documents of a few rows each; the window
// adds them a few milliseconds at a time, so no step of it reads or lays out the whole list. A
// newer build drops an older one, also while the older one's pieces are still being added, and a
// build of what the preview shows already is left out. While the list fills, a note over the
// preview says so; printing waits until it is whole, and prints a document of its own made from
// the whole list.

#include "ui/print_job.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

class QLabel;
class QTextDocument;
class QTextEdit;
class QThreadPool;

class Vorschauaufbau : public QObject
{
    Q_OBJECT

public:
    // What a build gives: the list as documents of a few rows each, and the same list as one
    // document, from which a table cut into pieces gets the columns the whole table has on the
    // printed page and from which a print is made (a list of one piece may leave it out). When
    // the list cannot be made, `meldung` says why and stands in the preview. A list of no rows
    // (`leer`) is shown but not printed.
    struct Liste
    {
        QStringList teile;
        QString ganz;
        QString meldung;
        bool leer = false;
    };
    // Runs on a worker, whose reads go through a read connection of its own.
    using Bauen = std::function<Liste()>;

    struct Umgebung
    {
        QThreadPool &pool;
        // True once the window has begun to close.
        std::function<bool()> closing;
        // Shows a text in the status bar until it is replaced; an empty text clears it.
        std::function<void(const QString &)> status;
    };

    // `stylesheet` is the default style sheet of every piece. `wartetext` stands over the
    // preview while it fills, and in the status bar while a print waits for it.
    Vorschauaufbau(QTextEdit *edit, const Umgebung &umgebung, const QString &stylesheet, const QString &wartetext,
                   QObject *parent);
    ~Vorschauaufbau() override;

    // Builds the preview of `stand`, the choice it shows, unless the preview shows or builds that
    // choice already with the database as it is now. True when a build started.
    bool aufbauen(const QString &stand, Bauen bauen);
    // Empties the preview and drops a build under way; the next build starts anew. A print that
    // waits for the preview is cancelled, for `grund` when given.
    void leeren(const QString &grund = QString());
    // The preview is whole: no build is under way and no piece waits.
    bool ist_fertig() const { return !m_laeuft; }
    // The preview shows or builds the list of a choice: it was not emptied since.
    bool holds_list() const { return !m_stand.isEmpty(); }
    // Hands what the preview's list is printed from to `drucken` as soon as the preview is whole:
    // at once, or meanwhile with the busy cursor and the waiting text in the status bar. A rebuild
    // of the same choice (newer data) is waited for too. When the preview holds no list that can
    // be printed, or is emptied or turned to another choice first, `melden` gets the text
    // "Druck abgebrochen: <reason>" instead. A later request replaces one still waiting.
    void wenn_fertig(std::function<void(const PrintJob::Source &)> drucken,
                     std::function<void(const QString &)> melden);
    // What a print of the list installed last is made from.
    PrintJob::Source druckquelle() const;

signals:
    // The preview of the newest build is whole.
    void fertig();

private:
    struct Aufbau;
    // What the list installed last is printed from; no `html` without a list to print.
    struct Vorlage
    {
        QString html;
        bool leer = false;
        QString meldung;
    };
    struct Wartend
    {
        std::function<void(const PrintJob::Source &)> drucken;
        std::function<void(const QString &)> melden;
    };
    // Shows `document` in the edit; the one shown before is freed away from the window.
    void zeigen(std::unique_ptr<QTextDocument> document);
    void installieren(quint64 nummer, const std::shared_ptr<Aufbau> &aufbau);
    // Adds the next pieces for a share of the window's time.
    void fortsetzen(quint64 nummer, const std::shared_ptr<Aufbau> &aufbau);
    // Lets the window have its turn before the rest, or ends the build.
    void weiter(quint64 nummer, const std::shared_ptr<Aufbau> &aufbau);
    void beendet();
    // Ends the wait of a print: with the list installed, or cancelled for the reason it has none.
    void warten_beenden();
    void warten_abbrechen(const QString &grund);
    // Prints the list installed, or cancels for the reason there is none.
    void ausfuehren(const Wartend &wartend) const;
    void hinweis_zeigen(bool zeigen);

    QTextEdit *m_edit;
    Umgebung m_umgebung;
    QString m_stylesheet;
    QString m_wartetext;
    QPointer<QLabel> m_hinweis;
    // Counts the builds; pieces of an older one are dropped.
    quint64 m_nummer = 0;
    // The choice and data state of the preview shown or under way, and the choice alone; empty
    // after leeren().
    QString m_stand;
    QString m_auswahl;
    // The choice of the list on screen, and where a list built anew for it is to be scrolled to.
    QString m_gezeigt;
    int m_scroll = 0;
    bool m_laeuft = false;
    Vorlage m_vorlage;
    Wartend m_wartend;
    // Adds the next pieces of the build `m_naechster` holds, in a turn of its own.
    QTimer m_schritt;
    std::pair<quint64, std::shared_ptr<Aufbau>> m_naechster;
};
