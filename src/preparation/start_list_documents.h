#pragma once
// The printed documents of the start-list tab as HTML: the run-1 start list, the bib
// distribution lists (one page per club) and the run-2 start list. The builders take rows and
// give text; the loaders read the rows of a race. Every text is HTML-escaped.

#include "core/constants.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The head of every list: the event's name, place and first day.
struct EventHeading
{
    QString name;
    QString ort;
    QDate datum_von;
};

// A row of the run-1 start list and of the distribution lists.
struct StartListRow
{
    QVariant startnummer;
    QString altersklasse_kurz;
    QString name;
    QVariant jahrgang;
    QString verein;
    QString verband;
    QString geschlecht;
    QVariant punkte;
    QString code;
    QVariant startreihenfolge_a; // of the assigned group
};

// A row of the run-2 start list.
struct Run2Row
{
    QVariant startnummer;
    QString name;
    QVariant jahrgang;
    QString verein;
    QString verband;
    QString altersklasse; // long name
    QString geschlecht;
    QVariant zeit_1;      // hundredths
    QString zeit_1_gueltig;
};

class StartListDocuments
{
public:
    // Run 1: groups headed by the mode's key (sex in modes 2 and 4, association in 6, the joined
    // group names of `gruppen` in 7, else the short group name); forerunners by name in the head;
    // code and points columns when `f_wert` is not 0.
    static QString lauf_1(const EventHeading &kopf, const QString &wettkampf_text, int modus, int f_wert,
                          const QList<StartListRow> &zeilen, const QMap<int, QString> &gruppen);
    // One section per club, each after the first on a new page.
    static QString verteilliste(const EventHeading &kopf, const QString &wettkampf_text,
                                const QList<StartListRow> &zeilen);
    // Run 2 in start order, headed by the group name or sex as `order` groups.
    static QString lauf_2(const EventHeading &kopf, const QString &wettkampf_text,
                          ResultModes::Reihenfolge order, const QList<Run2Row> &zeilen);
    // The same lists as documents of at most `zeilen_je_teil` starter rows each, which joined in
    // order give the list (see HtmlPieces).
    static QStringList lauf_1_teile(const EventHeading &kopf, const QString &wettkampf_text, int modus,
                                    int f_wert, const QList<StartListRow> &zeilen,
                                    const QMap<int, QString> &gruppen, int zeilen_je_teil);
    static QStringList verteilliste_teile(const EventHeading &kopf, const QString &wettkampf_text,
                                          const QList<StartListRow> &zeilen, int zeilen_je_teil);
    static QStringList lauf_2_teile(const EventHeading &kopf, const QString &wettkampf_text,
                                    ResultModes::Reihenfolge order, const QList<Run2Row> &zeilen,
                                    int zeilen_je_teil);

    // The event, or nothing when it does not exist.
    static std::optional<EventHeading> veranstaltung(int veranstaltungs_id);
    // The race's start list: in mode 7 by bib with the groups' start order, else in the
    // start-list view's order (forerunners first, then by run-1 position).
    static QList<StartListRow> zeilen_lauf_1(int wettkampf_id, int modus);
    // The race's starters by club, then bib.
    static QList<StartListRow> zeilen_verteilliste(int wettkampf_id);
    // The starters with a run-2 position, by position.
    static QList<Run2Row> zeilen_lauf_2(int wettkampf_id);
    // The race's F-value, 0 without one.
    static int f_wert(int wettkampf_id);
};
