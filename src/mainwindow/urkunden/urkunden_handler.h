#pragma once
// The certificates page: every rebuild reads the database afresh, saves the field that was
// edited into the event's settings and sets the preview document from the result rows.

#include "mainwindow/urkunden/urkunden_widgets.h"
#include "mainwindow/window_services.h"
#include "results/ergebnisse.h"
#include "results/urkunden.h"
#include "ui/print_job.h"

#include <QObject>
#include <QString>

#include <optional>


struct UrkundenState
{
    // The mode combos reach the rebuild through one connection each, however often the page opens.
    bool modi_verbunden = false;
    // What the preview's certificates are printed from; none without a race.
    std::optional<PrintJob::Source> print_source;
};

class UrkundenHandler : public QObject
{
    Q_OBJECT

public:
    UrkundenHandler(QObject *parent, const WindowServices &services, const UrkundenHandlerWidgets &widgets);

    // Page 4 with the event and race of the last visit where they still exist.
    void urkunden_show();
    void urkunden_combobox_veranstaltungen_update();
    void urkunden_combobox_wettkaempfe_update();
    void urkunden_wettkampf_changed();
    // Saves `changed_field` (a key of the event's settings, or "" for none) and rebuilds the
    // fields, the association box and the preview.
    void urkunden_update(const QString &changed_field = QString());

    // What the page shows, for its outputs.
    const UrkundenState &state() const { return m_state; }
    int veranstaltung_id() const;
    int wettkampf_id() const;
    Ergebnisse::ModusVerband verband_modus() const;
    CertificateTexts texte() const;
    QList<OrderedRecord> ergebnisliste() const;
    // The preview's certificates as HTML.
    QString preview_html() const;

private:
    Ergebnisse::ModusKlasse ak_modus() const;
    QString verband() const;
    void felder_setzen(const CertificateTexts &texte);
    // The image combo refilled from the folder "Urkunden" (made when missing).
    void bilder_update();
    void bild_waehlen(const QString &path);
    void verbinde_modi();

    WindowServices m_services;
    const UrkundenHandlerWidgets m_widgets;
    UrkundenState m_state;
};
