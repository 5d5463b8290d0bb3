#pragma once
// The certificates page: every rebuild reads the database afresh, saves the field that was
// edited into the event's settings and sets the preview document from the result rows.

#include "mainwindow/urkunden/urkunden_controller.h"
#include "results/ergebnisse.h"
#include "results/urkunden.h"
#include "ui/printing.h"

#include <QObject>
#include <QString>

class UrkundenHandler : public QObject
{
    Q_OBJECT

public:
    UrkundenHandler(QObject *parent, const WindowServices &services, const UrkundenPages &pages);

    // Page 4 with the event and race of the last visit where they still exist.
    void urkunden_show();
    void urkunden_combobox_veranstaltungen_update();
    void urkunden_combobox_wettkaempfe_update();
    void urkunden_wettkampf_changed();
    // Saves `changed_field` (a key of the event's settings, or "" for none) and rebuilds the
    // fields, the association box and the preview.
    void urkunden_update(const QString &changed_field = QString());

    // The preview document on A4 without footer.
    void urkunden_drucken();
    void urkunden_druckvorschau();
    // The preview as one HTML file storing the image once.
    void urkunden_html_speichern();
    // Every ranked runner of the race, for a word processor's mail merge.
    void urkunden_export_serienbrief_csv();

private:
    int veranstaltung_id() const;
    int wettkampf_id() const;
    Ergebnisse::ModusVerband verband_modus() const;
    Ergebnisse::ModusKlasse ak_modus() const;
    QString verband() const;
    Urkundentexte texte() const;
    void felder_setzen(const Urkundentexte &texte);
    // The image combo refilled from the folder "Urkunden" (made when missing).
    void bilder_update();
    void bild_waehlen(const QString &path);
    void verbinde_modi();
    // "urkunden_{event}_{race}{suffix}" with event and race chosen, else "urkunden{suffix}".
    QString dateiname(const QString &suffix) const;
    // The save dialog in the documents folder with that default name; "" when cancelled.
    QString speicherort(const QString &titel, const QString &suffix, const QString &filter) const;
    QList<OrderedRecord> ergebnisliste() const;

    WindowServices m_services;
    UrkundenPages m_pages;
    UrkundenState m_state;
    BusyBoxes m_busy;
};
