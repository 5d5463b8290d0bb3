// The rows of the certificates group: the menu entry, the four output buttons and the text fields
// whose end of editing saves their setting for the event.

#include "mainwindow/urkunden/certificate_outputs.h"
#include "mainwindow/urkunden/urkunden_controller.h"
#include "mainwindow/urkunden/urkunden_handler.h"
#include "mainwindow/wiring/actions.h"

#include <QLineEdit>
#include <QSpinBox>

// Ties the certificates widgets to the code that serves them: the menu entry and the text fields
// end in UrkundenHandler, the four output buttons in CertificateOutputs. Each row pairs a widget's
// object name with the name of the call and a lambda that makes it. The lambdas hold references to
// objects reached through the controller, so these must live as long as the connections do.
void assign_urkunden_actions(ActionTable &table, UrkundenController &urkunden)
{
    UrkundenHandler &h = urkunden.urkunden_handler();
    table.menu_action("actionUrkunden", "urkunden_show", [&h] { h.urkunden_show(); });

    CertificateOutputs &outputs = urkunden.outputs();
    table.button("pushButtonUrkundenDrucken", "urkunden_drucken", [&outputs] { outputs.urkunden_drucken(); });
    table.button("pushButtonUrkundenDruckvorschau", "urkunden_druckvorschau",
                 [&outputs] { outputs.urkunden_druckvorschau(); });
    table.button("pushButtonUrkundenSpeichern", "urkunden_html_speichern",
                 [&outputs] { outputs.urkunden_html_speichern(); });
    table.button("pushButtonUrkundenCsv", "urkunden_export_serienbrief_csv",
                 [&outputs] { outputs.urkunden_export_serienbrief_csv(); });

    const std::pair<const char *, const char *> textfelder[] = {
        {"lineEditUrkundenVeranstalter", "veranstalter"},   {"lineEditUrkundenVeranstaltung", "veranstaltung"},
        {"lineEditUrkundenDisziplin", "disziplin"},         {"lineEditUrkundenVereinsleitung", "vereinsleitung"},
        {"lineEditUrkundenKampfgericht", "kampfgericht"},   {"lineEditUrkundenOrtDatum", "ortdatum"},
        {"lineEditUrkundenMeistertitel", "meistertitel"},
    };
    // The key is copied into each lambda because the loop variables are gone when the signal
    // fires. When editing ends in lineEditUrkundenOrtDatum, for example,
    // urkunden_update("ortdatum") runs.
    for (const auto &[feld, schluessel] : textfelder)
        table.connect<QLineEdit>(ActionKind::EditingFinished, QString::fromLatin1(feld), &QLineEdit::editingFinished,
                                 {"urkunden_update", {QString::fromLatin1(schluessel)}},
                                 [&h, key = QString::fromLatin1(schluessel)] { h.urkunden_update(key); });
    // The number of places needs its own row since widget class and signal differ from the text
    // fields; its key keeps the urkunden_ prefix the others lack.
    table.connect<QSpinBox>(ActionKind::EditingFinished, "spinBoxUrkundenPlaetze", &QSpinBox::editingFinished,
                            {"urkunden_update", {"urkunden_plaetze"}},
                            [&h] { h.urkunden_update(QStringLiteral("urkunden_plaetze")); });
}
