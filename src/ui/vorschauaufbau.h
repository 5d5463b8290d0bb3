#pragma once
// The printable preview of a long list in a text edit (result lists, start lists). A worker reads
// the list on a connection of its own and parses it into documents of a few rows each; the window
// adds them a few milliseconds at a time, so no step of it reads or lays out the whole list. A
// newer build drops an older one, also while the older one's pieces are still being added, and a
// build of what the preview shows already is left out. While the list fills, a note over the
// preview says so; printing waits until it is whole.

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
    // printed page. When the list cannot be made, `meldung` says why and stands in the preview.
    struct Liste
    {
        QStringList teile;
        QString ganz;
        QString meldung;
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
    // Empties the preview and drops a build under way; the next build starts anew.
    void leeren();
    // The preview is whole: no build is under way and no piece waits.
    bool ist_fertig() const { return !m_laeuft; }
    // Runs `aktion` as soon as the preview is whole: at once, or meanwhile with the busy cursor and
    // the waiting text in the status bar. A later request replaces one still waiting.
    void wenn_fertig(std::function<void()> aktion);

signals:
    // The preview of the newest build is whole.
    void fertig();

private:
    struct Aufbau;
    // Empties the edit; the earlier document is handed back to be freed away from the window.
    std::shared_ptr<QTextDocument> dokument_abgeben();
    void installieren(quint64 nummer, const std::shared_ptr<Aufbau> &aufbau);
    // Adds the next pieces for a share of the window's time.
    void fortsetzen(quint64 nummer, const std::shared_ptr<Aufbau> &aufbau);
    // Lets the window have its turn before the rest, or ends the build.
    void weiter(quint64 nummer, const std::shared_ptr<Aufbau> &aufbau);
    void beendet();
    void hinweis_zeigen(bool zeigen);

    QTextEdit *m_edit;
    Umgebung m_umgebung;
    QString m_stylesheet;
    QString m_wartetext;
    QPointer<QLabel> m_hinweis;
    // Counts the builds; pieces of an older one are dropped.
    quint64 m_nummer = 0;
    // The choice and data state of the preview shown or under way; empty after leeren().
    QString m_stand;
    bool m_laeuft = false;
    std::function<void()> m_wartend;
    // Adds the next pieces of the build `m_naechster` holds, in a turn of its own.
    QTimer m_schritt;
    std::pair<quint64, std::shared_ptr<Aufbau>> m_naechster;
};
