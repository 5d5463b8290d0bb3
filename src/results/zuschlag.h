#pragma once
// The race penalty (Zuschlag) of a federation race, per gender by the federation's formula
// (A + B - C) / 10 with a minimum, and its report for the last page of the result list.

#include "core/orderedrecord.h"
#include "database/table_definitions_base.h"
#include "results/ergebnisse.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// The penalty of one gender.
struct Zuschlag
{
    // The outcome of the calculation.
    enum class Status : int {
        NochNichtBerechnet = 0,
        OK = 1,
        ZuWenigLaeuferInWertung = 2,  // fewer than 5 ranked runners
        ZuWenigLaeuferMitPunkten = 3, // fewer than 3 runners with list points among the best 10
        FWertFehlt = 4,               // no F-value of at least 100
    };

    // One runner as the calculation sees it, taken from a result row.
    struct Laeufer
    {
        QVariant startnummer;
        std::optional<int> rang; // nothing: not ranked
        QString geschlecht;
        QVariant listenpunkte; // as stored; "" or 9999.99 mean none
        bool hat_punkte = false;
        double listenpunkte_max = 0.0; // the points counted: the cap for none and above it
        std::optional<double> rennpunkte;
        QString rennpunkte_gerundet; // as printed, rounded once from the exact value
        bool gestartet = false;
        QString code;
        QString name;
        QString gesamt;
        QString diff;
    };

    explicit Zuschlag(const QString &geschlecht = QString(), double min_zuschlag = 60.0);

    // berechneter_zuschlag = (A + B - C) / 10 to three decimals (halves to even);
    // angewandter_zuschlag = the larger of it and the minimum.
    void berechne_zuschlag();

    QString geschlecht;
    QList<Laeufer> beste_10_klassiert;
    QList<Laeufer> niedrigste_5_listenpunkte_klassiert; // counted for A and C
    QList<Laeufer> niedrigste_5_listenpunkte_gestartet; // counted for B
    double wert_a = 0.0;
    double wert_b = 0.0;
    double wert_c = 0.0;
    double min_zuschlag;
    double berechneter_zuschlag = 0.0;
    double angewandter_zuschlag = 0.0;
    Status status = Status::NochNichtBerechnet;
};

class Zuschlagsberechnung
{
public:
    // Reads the race record and prepares the two genders with the race's minimum (0 when none).
    explicit Zuschlagsberechnung(int wettkampf_id);

    // The list the calculation counts: the race's added times ranked per gender. Nothing when
    // the F-value is missing (below 100).
    std::optional<Ergebnisse::Auswahl> liste() const;
    // Computes both genders from the race's complete list of added times. False when the
    // F-value is missing (below 100) or the list has no rows.
    bool calculate();
    // The same from `rows`, the rows of `liste()`: only their order within each gender counts.
    bool calculate(const QList<OrderedRecord> &rows);
    // The report of both genders, women first.
    QString to_html() const;

    // The penalty of "w" or "m".
    const Zuschlag &fuer(const QString &geschlecht) const;

    const int wettkampf_id;
    int f_wert = 0; // 0 until calculate() has read one
    std::optional<TableWettkaempfe::Entity> wettkampf;
    QList<Zuschlag> zuschlag; // "w", then "m"

private:
    static void berechne(Zuschlag &zuschlag, const QList<Zuschlag::Laeufer> &laeufer);
};
