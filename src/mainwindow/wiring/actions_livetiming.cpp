// The rows of the device page's two live-timing tabs (Velmor and the Startwerk portal) and of the
// participant import from the portal.

#include "mainwindow/quistor/livetiming_handler.h"
#include "mainwindow/quistor/startwerk_livetiming.h"
#include "mainwindow/quistor/velmor_livetiming.h"
#include "mainwindow/wiring/actions.h"
#include "mainwindow/wkv/swlt_import.h"
#include "mainwindow/wkv/wkv_controller.h"

// Takes two controllers because the import button at the end belongs to the wkv group, although it
// works with the same portal as the Startwerk rows.
void assign_livetiming_actions(ActionTable &table, LivetimingHandler &livetiming, WkvController &wkv)
{
    // Each tab has its own handler object; the vlt and swlt rows share no state here.
    VelmorLivetiming &vlt = livetiming.velmor();
    table.button("pushButtonVltStarten", "vlt_connect", [&vlt] { vlt.vlt_connect(); });
    table.button("pushButtonVltZeitenSenden", "vlt_send_times", [&vlt] { vlt.vlt_send_times(); });
    table.button("pushButtonVltBeenden", "vlt_disconnect", [&vlt] { vlt.vlt_disconnect(); });
    table.button("pushButtonVltLoeschen", "vlt_delete", [&vlt] { vlt.vlt_delete(); });

    StartwerkLivetiming &swlt = livetiming.startwerk();
    table.button("pushButtonSwltLogin", "swlt_login", [&swlt] { swlt.swlt_login(); });
    table.button("pushButtonSwltStarten", "swlt_start_livetiming", [&swlt] { swlt.swlt_start_livetiming(); });
    table.button("pushButtonSwltKlasseneinteilung", "swlt_send_klassen", [&swlt] { swlt.swlt_send_klassen(); });
    table.button("pushButtonSwltTeilnehmerdaten", "swlt_send_teilnehmer", [&swlt] { swlt.swlt_send_teilnehmer(); });
    table.button("pushButtonSwltStartliste", "swlt_send_startliste", [&swlt] { swlt.swlt_send_startliste(); });
    // The flag is written twice, as the text in the recorded row and as the value in the call.
    // Nothing compares the two, so change them together or the list of rows reports a wrong
    // argument.
    table.button("pushButtonSwltLaufzeiten", {"swlt_send_laufzeiten", {"true"}},
                 [&swlt] { swlt.swlt_send_laufzeiten(true); });
    table.button("pushButtonSwltInfotext", "swlt_send_infotext", [&swlt] { swlt.swlt_send_infotext(); });
    table.button("pushButtonSwltTeilnehmerGet", "swlt_get_teilnehmer", [&swlt] { swlt.swlt_get_teilnehmer(); });

    // Fetched from the wkv controller at wiring time, so that controller must have built its
    // import part before this function runs.
    SwltImport &swlt_import = wkv.swlt_import();
    table.button("pushButtonImportTeilnehmerSwlt", "wkv_wettkaempfer_swlt_import_async",
                 [&swlt_import] { swlt_import.wkv_wettkaempfer_swlt_import_async(); });
}
