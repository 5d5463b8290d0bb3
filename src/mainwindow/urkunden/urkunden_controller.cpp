/*
 * Builds the two halves of the certificates group and ties them together. The handler gets the
 * page's widgets, and the outputs get a reference to that handler, through which they read the
 * chosen race, the texts and the preview. Both are children of the controller, so Qt deletes them
 * with it.
 */
#include "mainwindow/urkunden/urkunden_controller.h"

#include "mainwindow/urkunden/certificate_outputs.h"
#include "mainwindow/urkunden/urkunden_handler.h"
#include "ui/form/page_urkunden.h"

namespace {

// Copies pointers only; the widgets stay with the form. The initialisers must follow the order of
// the struct's fields, and a field left out would become a null pointer.
UrkundenHandlerWidgets handler_widgets(const Ui_PageUrkunden &f)
{
    return {.comboBoxUrkundenVeranstaltung = f.comboBoxUrkundenVeranstaltung,
            .comboBoxUrkundenWettkampf = f.comboBoxUrkundenWettkampf,
            .comboBoxUrkundenVerbandModus = f.comboBoxUrkundenVerbandModus,
            .comboBoxUrkundenAltersklassen = f.comboBoxUrkundenAltersklassen,
            .comboBoxUrkundenVerbaende = f.comboBoxUrkundenVerbaende,
            .comboBoxUrkundenBild = f.comboBoxUrkundenBild,
            .lineEditUrkundenVeranstalter = f.lineEditUrkundenVeranstalter,
            .lineEditUrkundenVeranstaltung = f.lineEditUrkundenVeranstaltung,
            .lineEditUrkundenDisziplin = f.lineEditUrkundenDisziplin,
            .lineEditUrkundenVereinsleitung = f.lineEditUrkundenVereinsleitung,
            .lineEditUrkundenKampfgericht = f.lineEditUrkundenKampfgericht,
            .lineEditUrkundenOrtDatum = f.lineEditUrkundenOrtDatum,
            .lineEditUrkundenMeistertitel = f.lineEditUrkundenMeistertitel,
            .spinBoxUrkundenPlaetze = f.spinBoxUrkundenPlaetze,
            .labelUrkundenSchriftenwarnung = f.labelUrkundenSchriftenwarnung,
            .textEditUrkundenVorschau = f.textEditUrkundenVorschau};
}

} // namespace

// The outputs take the handler by reference, so m_urkunden_handler must stay declared before
// m_outputs: members are initialised in the order of their declaration.
UrkundenController::UrkundenController(QObject *parent, const WindowServices &services, const UrkundenPages &pages)
    : QObject(parent),
      m_urkunden_handler(new UrkundenHandler(this, services, handler_widgets(pages.urkunden))),
      m_outputs(new CertificateOutputs(this, services, *m_urkunden_handler, pages.printer, pages.threadpool))
{
}
