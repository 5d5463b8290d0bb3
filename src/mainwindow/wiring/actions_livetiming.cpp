// The rows of the device page's two live-timing tabs (Velmor and the Startwerk portal) and of the
// participant import from the portal.

#include "mainwindow/quistor/livetiming_handler.h"
#include "mainwindow/wiring/actions.h"
#include "mainwindow/wkv/swlt.h"
#include "mainwindow/wkv/wkv_controller.h"


void assign_livetiming_actions(ActionTable &table, LivetimingHandler &lt, WkvController &wkv)
{
    table.button("pushButtonVltStarten", "vlt_connect", [&lt] { lt.vlt_connect(); });
    table.button("pushButtonVltZeitenSenden", "vlt_send_times", [&lt] { lt.vlt_send_times(); });
    table.button("pushButtonVltBeenden", "vlt_disconnect", [&lt] { lt.vlt_disconnect(); });
    table.button("pushButtonVltLoeschen", "vlt_delete", [&lt] { lt.vlt_delete(); });

    table.button("pushButtonSwltLogin", "swlt_login", [&lt] { lt.swlt_login(); });
    table.button("pushButtonSwltStarten", "swlt_start_livetiming", [&lt] { lt.swlt_start_livetiming(); });
    table.button("pushButtonSwltKlasseneinteilung", "swlt_send_klassen", [&lt] { lt.swlt_send_klassen(); });
    table.button("pushButtonSwltTeilnehmerdaten", "swlt_send_teilnehmer", [&lt] { lt.swlt_send_teilnehmer(); });
    table.button("pushButtonSwltStartliste", "swlt_send_startliste", [&lt] { lt.swlt_send_startliste(); });
    table.button("pushButtonSwltLaufzeiten", {"swlt_send_laufzeiten", {"true"}}, [&lt] { lt.swlt_send_laufzeiten(true); });
    table.button("pushButtonSwltInfotext", "swlt_send_infotext", [&lt] { lt.swlt_send_infotext(); });
    table.button("pushButtonSwltTeilnehmerGet", "swlt_get_teilnehmer", [&lt] { lt.swlt_get_teilnehmer(); });

    SwltImport &swlt_import = wkv.swlt_import();
    table.button("pushButtonImportTeilnehmerSwlt", "wkv_wettkaempfer_swlt_import_async",
                 [&swlt_import] { swlt_import.wkv_wettkaempfer_swlt_import_async(); });
}
