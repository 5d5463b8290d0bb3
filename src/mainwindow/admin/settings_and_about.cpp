// The settings dialog, the about box and the release notes of the administration group.

#include "mainwindow/admin/settings_and_about.h"

#include "core/helper.h"
#include "ui/about.h"
#include "ui/dialog_settings.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/windowseams.h"

// The services are copied, but the page stack is held by reference and must outlive this object.
SettingsAndAbout::SettingsAndAbout(QObject *parent, const WindowServices &services, QWidget &page_stack)
    : QObject(parent), m_services(services), m_page_stack(page_stack)
{
}

// The leading :: reaches the free function of the same name; without it the lookup would stop at
// this member, which takes no arguments.
void SettingsAndAbout::edit_settings()
{
    ::edit_settings(&m_page_stack, m_services.config, m_services.boxes, m_services.seams.run_dialog);
}

void SettingsAndAbout::show_about()
{
    m_services.boxes.msg_box(QMessageBox::Information, ::tr("Über Velmor"), about_text(), QMessageBox::Ok,
                             QMessageBox::Ok, Qt::RichText);
}

void SettingsAndAbout::show_release_notes()
{
    ::show_release_notes(&m_services.window);
}
