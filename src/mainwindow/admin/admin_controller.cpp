#include "mainwindow/admin/admin_controller.h"

#include "core/helper.h"
#include "database/table_definitions_base.h"
#include "database/table_definitions_timing.h"
#include "database/table_definitions_views.h"
#include "ui/about.h"
#include "ui/dialog_settings.h"
#include "ui/form/page_datenbank.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/windowseams.h"

namespace {

template <class Table>
std::function<std::unique_ptr<AbstractTableInfo>()> make_info()
{
    return [] { return std::make_unique<Table>(); };
}

// In tab order of the tables page.
QList<DatabaseTab> database_tabs(const Ui_PageDatenbank &f)
{
    return {{f.tableViewDbVeranstaltungen, make_info<TableVeranstaltungen>()},
            {f.tableViewDbWettkaempfe, make_info<TableWettkaempfe>()},
            {f.tableViewDbWettkampfmodus, make_info<TableWettkampfmodus>()},
            {f.tableViewDbAltersklassenVorlagen, make_info<TableAltersklassenVorlagen>()},
            {f.tableViewDbAltersklassenVorlagenAltersklassen, make_info<TableAltersklassenVorlagenAltersklassen>()},
            {f.tableViewDbWettkampfAltersklassen, make_info<TableWettkampfAltersklassen>()},
            {f.tableViewDbWettkaempfer, make_info<TableWettkaempfer>()},
            {f.tableViewDbStarter, make_info<TableStarter>()},
            {f.tableViewDbStartreihenfolge, make_info<TableStartreihenfolge>()},
            {f.tableViewDbZeiten, make_info<TableZeiten>()},
            {f.tableViewDbZeitnahmeLogbuch, make_info<TableZeitenLog>()},
            {f.tableViewDbEreignisLogbuch, make_info<TableEreignisLog>()},
            {f.tableViewDbVStarter, make_info<TableVStarter>()},
            {f.tableViewDbVStartliste, make_info<TableVStartliste>()},
            {f.tableViewDbVErgebnisliste, make_info<TableVErgebnisliste>()},
            {f.tableViewDbQuistorStationen, make_info<TableQuistorStationen>(), true},
            {f.tableViewDbZeitenGueltigkeit, make_info<TableZeitenGueltigkeit>(), true},
            {f.tableViewDbDsvPunktelisten, make_info<TableDsvPunktelisten>()},
            {f.tableViewDbDsvPunkte, make_info<TableDsvPunkte>()}};
}

} // namespace

AdminController::AdminController(QObject *parent, const WindowServices &services, const AdminPages &pages)
    : QObject(parent), m_services(services), m_pages(pages), m_state{database_tabs(pages.tables)}
{
}

void AdminController::edit_settings()
{
    ::edit_settings(&m_pages.page_stack, m_services.config, m_services.boxes, m_services.seams.run_dialog);
}

void AdminController::show_about()
{
    m_services.boxes.msg_box(QMessageBox::Information, ::tr("Über Velmor"), about_text(), QMessageBox::Ok,
                             QMessageBox::Ok, Qt::RichText);
}

void AdminController::show_release_notes()
{
    ::show_release_notes(&m_services.window);
}
