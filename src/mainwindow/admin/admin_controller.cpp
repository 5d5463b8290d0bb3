#include "mainwindow/admin/admin_controller.h"

#include "core/helper.h"
#include "database/table_catalogue.h"
#include "database/table_definitions_timing.h"
#include "ui/about.h"
#include "ui/dialog_settings.h"
#include "ui/form/page_datenbank.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/windowseams.h"

#include <QTableView>

namespace {

// Tab i of the tables page shows catalogue entry i; the reference tables are never edited there.
QList<DatabaseTab> database_tabs(const Ui_PageDatenbank &f)
{
    const QStringList reference_tables = {TableQuistorStationen::table_name, TableZeitenGueltigkeit::table_name};
    const QList<CatalogueEntry> &entries = table_catalogue();
    QList<DatabaseTab> tabs;
    for (int i = 0; i < entries.size(); ++i)
        tabs.append({f.tabWidgetDatenbank->widget(i)->findChild<QTableView *>(),
                     [make = entries[i].make] { return make(false); }, reference_tables.contains(entries[i].table_name)});
    return tabs;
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
