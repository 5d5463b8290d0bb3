// Age groups: the templates on the left of tab 1, the race's groups on its right, and on tab 2
// the activation of groups and the assignment of the starters.

#include "mainwindow/wkv/age_groups.h"

#include "core/exceptions.h"
#include "database/table_definitions_base.h"
#include "database/table_definitions_views.h"
#include "mainwindow/table_reads.h"
#include "mainwindow/table_services.h"
#include "mainwindow/wkv/chosen_race.h"
#include "mainwindow/wkv/wkv_page.h"
#include "mainwindow/wkv/start_list.h"
#include "models/q_sql_table_models.h"
#include "preparation/altersklassen_vorlagen.h"
#include "preparation/starter.h"
#include "ui/comboboxes.h"
#include "ui/dialogs/dialog_altersklasse_hinzufuegen.h"
#include "ui/shell/guarded.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/userprompts.h"
#include "ui/shell/windowseams.h"

#include <QComboBox>
#include <QMenu>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTableView>

namespace {

// The id travels as the item data of the box. An empty box or one without a choice gives an
// invalid QVariant, which toInt turns into 0, so callers read 0 as "no template chosen".
int vorlage_id(const AgeGroupsWidgets &f)
{
    return f.comboBoxWkvVorlageBearbeiten->currentData().toInt();
}

// The cast yields null for a view without a model and for a model of another class, and the view
// is then left alone. An empty list is still passed on, which is how the caller reports that no
// row is active.
void colour(QTableView *view, const QList<int> &ids)
{
    if (auto *model = qobject_cast<KovraSqlTableModel *>(view->model()))
        model->set_ids_to_color(ids, QStringLiteral("Active"));
}

} // namespace

// The services and the widget struct are copied into members; page stack, chosen race, start list
// and reads are kept as references and must outlive this object.
AgeGroups::AgeGroups(QObject *parent, const WindowServices &services, QWidget &page_stack,
                     const AgeGroupsWidgets &widgets, const ChosenRace &chosen, StartList &start_list,
                     TableReads &reads)
    : QObject(parent),
      m_services(services),
      m_page_stack(page_stack),
      m_widgets(widgets),
      m_chosen(chosen),
      m_start_list(start_list),
      m_reads(reads)
{
}

// Shows the groups of the chosen template by filtering one table: template 7 gives "vorlagen_id =
// 7", no choice gives "vorlagen_id = 0".
void AgeGroups::wkv_altersklassen_vorlage_update()
{
    const AgeGroupsWidgets &f = m_widgets;
    const QString filter = QStringLiteral("vorlagen_id = %1").arg(vorlage_id(f));
    const auto [model, created] = WkvPage::filtered_model(
        m_services.tables, f.tableViewWkvVorlagen,
        [] { return std::make_unique<TableAltersklassenVorlagenAltersklassen>(); }, filter);
    // The columns are hidden only when the model is new; a mere change of template keeps the
    // view's setup.
    if (created)
        WkvPage::hide_columns(f.tableViewWkvVorlagen, {"id", "vorlagen_id", "startreihenfolge_b"});
    WkvPage::sort_by(model, QStringLiteral("relative_staerke"));
}

// The slot is handed to the refill, which connects it again once the box is filled. The order is
// refill, choose, show, because a name can only be chosen once the box contains it.
void AgeGroups::vorlagen_box_update(const QString &current_name)
{
    const AgeGroupsWidgets &f = m_widgets;
    ComboBoxes::combobox_altersklassen_vorlagen_update(
        *m_services.seams.prompts, f.comboBoxWkvVorlageBearbeiten,
        {user_action(m_services.boxes, "wkv_altersklassen_vorlage_update", [this] { wkv_altersklassen_vorlage_update(); })});
    if (!current_name.isEmpty())
        f.comboBoxWkvVorlageBearbeiten->setCurrentText(current_name);
    // The call is explicit because the box emits currentIndexChanged only when the index really
    // changes. If the wanted template is already the current one, nothing else would bring the
    // table up to date.
    wkv_altersklassen_vorlage_update();
}

// An empty answer ends the method with nothing changed. The template is stored before the refill,
// otherwise the new name would not be found in the box.
void AgeGroups::wkv_vorlage_anlegen()
{
    const QString name = m_services.seams.prompts->text_input(&m_page_stack, tr("Neue Altersklassen-Vorlage anlegen"),
                                                              tr("Neue Vorlage mit folgendem Namen anlegen:"), {});
    if (name.isEmpty())
        return;
    AltersklassenVorlagen::anlegen(name);
    vorlagen_box_update(name);
}

// The id is read before the prompt, so the copy is made from the template that was named in the
// question.
void AgeGroups::wkv_vorlage_kopieren()
{
    const AgeGroupsWidgets &f = m_widgets;
    const int id = vorlage_id(f);
    if (id == 0)
        return;
    const QString name =
        m_services.seams.prompts->text_input(&m_page_stack, tr("Altersklassen-Vorlage kopieren"),
                                             tr("Vorlage \"%1\" in neue Vorlage mit folgendem Namen kopieren:")
                                                 .arg(f.comboBoxWkvVorlageBearbeiten->currentText()),
                                             {});
    if (name.isEmpty())
        return;
    // The guard refills the box on the way out even if the copying throws, so the box shows what
    // the database then holds. The name is captured by value.
    const auto refill = qScopeGuard([this, name] { vorlagen_box_update(name); });
    AltersklassenVorlagen::kopieren(id, name);
}

// Only the name changes, the id stays. The prompt gets the present name as its last argument,
// where the prompts for a new or copied template get an empty one.
void AgeGroups::wkv_vorlage_umbenennen()
{
    const AgeGroupsWidgets &f = m_widgets;
    const int id = vorlage_id(f);
    if (id == 0)
        return;
    const QString name = m_services.seams.prompts->text_input(
        &m_page_stack, tr("Altersklassen-Vorlage umbenennen"),
        tr("Neuer Name für die Vorlage \"%1\":").arg(f.comboBoxWkvVorlageBearbeiten->currentText()),
        f.comboBoxWkvVorlageBearbeiten->currentText());
    if (name.isEmpty())
        return;
    AltersklassenVorlagen::umbenennen(id, name);
    vorlagen_box_update(name);
}

// The box is refilled only when the deletion reports success. No name is passed then, since the
// deleted one can no longer be chosen.
void AgeGroups::wkv_vorlage_loeschen()
{
    const AgeGroupsWidgets &f = m_widgets;
    if (AltersklassenVorlagen::loeschen(vorlage_id(f), f.comboBoxWkvVorlageBearbeiten->currentText(),
                                        WkvPage::bestaetigung(m_services.boxes, QMessageBox::Yes,
                                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                                              QMessageBox::Yes)))
        vorlagen_box_update({});
}

// Both preconditions are checked before the import, the template first, so the user is told which
// choice is missing. The views are refreshed only when the import returns true.
void AgeGroups::wkv_altersklassen_set_from_template()
{
    const int vorlage = vorlage_id(m_widgets);
    if (vorlage == 0)
        throw KovraRuntimeException(
            tr("Bitte zuerst auf der linken Seite eine Vorlage aus der Dropdown-Liste auswählen."));
    const int race = m_chosen.current_wettkampf();
    if (race < 1)
        throw KovraRuntimeException(
            tr("Bitte zuerst oben eine Veranstaltung und ein Rennen aus den Dropdown-Listen auswählen."));
    if (Altersklassen::vorlage_importieren(
            race, vorlage,
            WkvPage::bestaetigung(m_services.boxes, QMessageBox::Yes,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)))
        wkv_altersklassen_wettkaempfer_update();
}

// It stops only when neither a race nor an event is chosen. With event 12 and no race it still
// goes on and passes both values. The recomputation comes first, as the age groups views and then
// the start list read its result.
void AgeGroups::wkv_starter_altersklassen_berechnen()
{
    const int race = m_chosen.current_wettkampf();
    if (race < 1 && m_chosen.current_veranstaltung() == 0)
        return;
    Altersklassen::neu_berechnen(race, m_chosen.current_veranstaltung());
    wkv_altersklassen_wettkaempfer_update();
    m_start_list.wkv_startliste_starter_show();
}

void AgeGroups::wkv_altersklassen_activate(Altersklassen::Aktivierung mode)
{
    const int race = m_chosen.current_wettkampf();
    if (race < 1)
        return;
    QList<int> marked;
    // The selection counts only in this mode; for the others the list stays empty. Nothing marked
    // throws before the guard exists, so no view is refreshed in that case.
    if (mode == Altersklassen::Aktivierung::marked) {
        marked = WkvPage::selected_ids(m_widgets.tableViewWkvAkAltersklassen);
        if (marked.isEmpty())
            throw KovraRuntimeException(tr("Es wurden keine Zeilen zum Hinzufügen markiert"));
    }
    // The refresh runs after the activation, also when it throws, so the colours match what was
    // stored.
    const auto refresh = qScopeGuard([this] { wkv_altersklassen_wettkaempfer_update(); });
    Altersklassen::aktivieren(race, mode, marked);
}

// The marked ids are collected before anything changes, because the refresh at the end filters the
// view again and the selection may not survive that.
void AgeGroups::wkv_altersklassen_deactivate()
{
    const QList<int> marked = WkvPage::selected_ids(m_widgets.tableViewWkvAkAltersklassen);
    if (marked.isEmpty())
        throw KovraRuntimeException(tr("Es wurden keine Zeilen zum Entfernen markiert"));
    const auto refresh = qScopeGuard([this] { wkv_altersklassen_wettkaempfer_update(); });
    Altersklassen::deaktivieren(m_chosen.current_wettkampf(), marked);
}

// The guard stands before the test for a race, so the starters are read again and the rows
// recoloured even without one. Within this class, true is passed after a competitor was edited and
// false after starters were added.
void AgeGroups::wkv_altersklassen_zuordnen(bool alle)
{
    const int race = m_chosen.current_wettkampf();
    const auto refresh = qScopeGuard([this] {
        m_reads.reread(m_widgets.tableViewWkvAkStarter);
        wkv_altersklassen_mark_active_rows();
    });
    if (race > 0)
        Altersklassen::zuordnen(race, alle);
}

void AgeGroups::wkv_altersklassen_wettkaempfer_update()
{
    const AgeGroupsWidgets &f = m_widgets;
    // While the page is hidden nothing is read. Changes made meanwhile therefore show only when
    // this method is called again with the page in front.
    if (!WkvPage::in_front(*f.pageTeilnehmerAltersklassen))
        return;
    const int race = m_chosen.current_wettkampf();
    // Without a chosen race the filter carries the value below 1 as it is, such as "wettkampf_id =
    // 0", so the views are emptied of the former race's rows instead of keeping them.
    const QString race_filter = QStringLiteral("wettkampf_id = %1").arg(race);
    const auto groups = [] { return std::make_unique<TableWettkampfAltersklassen>(); };

    const auto [race_groups, race_groups_new] =
        WkvPage::filtered_model(m_services.tables, f.tableViewWkvWettkampfAltersklassen, groups, race_filter);
    // Hiding columns and connecting the submit handler belong to a new model only. Connecting on
    // each update would make a single edit recompute the age groups several times, the more so as
    // the recomputation calls this method again.
    if (race_groups_new) {
        WkvPage::hide_columns(f.tableViewWkvWettkampfAltersklassen,
                              {"id", "wettkampf_id", "active", "startreihenfolge_b"});
        WkvPage::on_submitted(this, m_services.boxes, race_groups, "wkv_starter_altersklassen_berechnen",
                              [this] { wkv_starter_altersklassen_berechnen(); });
    }
    WkvPage::sort_by(race_groups, QStringLiteral("relative_staerke"));

    // The second view shows the same groups of the race, cut down to the two name columns. Its
    // rows are the ones activated and deactivated.
    if (WkvPage::filtered_model(m_services.tables, f.tableViewWkvAkAltersklassen, groups, race_filter).created)
        WkvPage::show_only_columns(f.tableViewWkvAkAltersklassen, {"altersklasse", "altersklasse_kurz"});

    // The event counts only together with a race: race 5 of event 12 gives "veranstaltungs_id =
    // 12", but event 12 without a race gives "veranstaltungs_id = 0".
    const QString event_filter =
        QStringLiteral("veranstaltungs_id = %1").arg(race > 0 ? m_chosen.current_veranstaltung() : 0);
    const auto [competitors, competitors_new] =
        m_reads.show(f.tableViewWkvAkAlleTeilnehmer, WkvPage::competitors_by_name, event_filter);
    if (competitors_new) {
        WkvPage::hide_columns(f.tableViewWkvAkAlleTeilnehmer,
                              {"id", "veranstaltungs_id", "handy", "email", "id_meldesystem"});
        // An edited competitor may belong to another age group afterwards, so a submitted change
        // leads to a new assignment of the starters.
        WkvPage::on_submitted(this, m_services.boxes, competitors, "wkv_altersklassen_zuordnen",
                              [this] { wkv_altersklassen_zuordnen(true); });
    }

    if (m_reads.show(f.tableViewWkvAkStarter, [] { return std::make_unique<TableVStarter>(); }, race_filter).created)
        WkvPage::show_only_columns(f.tableViewWkvAkStarter,
                                   {"name", "wettkampf_altersklasse", "berechnete_altersklasse", "verband", "punkte"});
    // Colouring comes last because colour() skips a view that has no model yet.
    wkv_altersklassen_mark_active_rows();
}

// The two views take different ids: those of the race's active groups and those of the competitors
// who are its starters. This only recolours; rows that changed in the database must be read again
// by the caller.
void AgeGroups::wkv_altersklassen_mark_active_rows()
{
    const int race = m_chosen.current_wettkampf();
    const AgeGroupsWidgets &f = m_widgets;
    colour(f.tableViewWkvAkAltersklassen, race > 0 ? Altersklassen::aktive_altersklassen(race) : QList<int>());
    colour(f.tableViewWkvAkAlleTeilnehmer, race > 0 ? Altersklassen::starter_wettkaempfer(race) : QList<int>());
}

// The starters are added first; the guard then reads the competitors again and assigns the age
// groups, which in turn rereads the starters and recolours. It also runs when the adding throws.
void AgeGroups::wkv_wettkaempfer_activate()
{
    QTableView *view = m_widgets.tableViewWkvAkAlleTeilnehmer;
    const QList<int> ids = WkvPage::selected_ids(view);
    if (ids.isEmpty())
        throw KovraRuntimeException(tr("Es wurden keine Zeilen zum Hinzufügen markiert"));
    const int race = m_chosen.current_wettkampf();
    const auto refresh = qScopeGuard([this, view] {
        m_reads.reread(view);
        wkv_altersklassen_zuordnen(false);
    });
    Starter::hinzufuegen(race, ids);
}

void AgeGroups::wkv_wettkaempfer_activate_all()
{
    QTableView *view = m_widgets.tableViewWkvAkAlleTeilnehmer;
    // "alle" are the rows of the event, also those a read is still bringing.
    m_reads.read_now(view);
    // selectAll reaches only rows the model already has, hence the read before it. An event
    // without competitors leaves the selection empty, and the call below throws its message about
    // unmarked rows.
    view->selectAll();
    wkv_wettkaempfer_activate();
}

// The starters come from the registrations for the race, not from the selection. The check stands
// before the guard, so without a race there is neither a change nor a reread.
void AgeGroups::wkv_wettkaempfer_activate_discipline()
{
    const int race = m_chosen.current_wettkampf();
    if (race < 1)
        throw KovraRuntimeException(tr("Bitte zuerst eine Veranstaltung mit Rennen auswählen."));
    QTableView *view = m_widgets.tableViewWkvAkAlleTeilnehmer;
    const auto refresh = qScopeGuard([this, view] {
        m_reads.reread(view);
        wkv_altersklassen_zuordnen(false);
    });
    Starter::gemeldete_hinzufuegen(race);
}

void AgeGroups::wkv_wettkaempfer_deactivate()
{
    const AgeGroupsWidgets &f = m_widgets;
    const QList<int> ids = WkvPage::selected_ids(f.tableViewWkvAkAlleTeilnehmer);
    if (ids.isEmpty())
        throw KovraRuntimeException(tr("Es wurden keine Zeilen zum Entfernen markiert"));
    // Taking starters off needs no new assignment, so the guard only rereads both tables and
    // recolours. Capturing f by reference is fine because it refers to a member, not to a local
    // struct.
    const auto refresh = qScopeGuard([this, &f] {
        for (QTableView *view : {f.tableViewWkvAkAlleTeilnehmer, f.tableViewWkvAkStarter})
            m_reads.reread(view);
        wkv_altersklassen_mark_active_rows();
    });
    Starter::entfernen(m_chosen.current_wettkampf(), ids);
}

// Only the two tables shown through m_reads are let go; the models of the age group views remain.
void AgeGroups::teilnehmer_verlassen()
{
    for (QTableView *view : {m_widgets.tableViewWkvAkAlleTeilnehmer, m_widgets.tableViewWkvAkStarter})
        m_reads.let_go(view);
}

std::unique_ptr<QMenu> AgeGroups::age_group_menu(QTableView *view, bool can_add,
                                                 const std::function<void(const AgeGroupInput &)> &add,
                                                 const std::function<void()> &after_dialog)
{
    if (!view->model())
        return nullptr;
    auto menu = WkvPage::view_menu(view);
    // The copying capture matters: add and after_dialog are reference parameters, and [=] copies
    // the functions themselves, so the entry still works after this method has returned.
    QAction *add_action = menu->addAction(
        tr("Altersklasse hinzufügen"), this, user_action(m_services.boxes, "altersklasse_hinzufuegen", [=, this] {
            DialogAltersklasseHinzufuegen dialog(&m_page_stack);
            // The view is reloaded whether the dialog was accepted or cancelled, and also if add
            // throws. The follow-up step runs after the reload, and only if one was given.
            const auto refresh = qScopeGuard([view, after_dialog] {
                qobject_cast<QSqlTableModel *>(view->model())->select();
                if (after_dialog)
                    after_dialog();
            });
            if (m_services.seams.run_dialog(dialog) == QDialog::Accepted)
                add(dialog.data);
        }));
    // Without a template or race to add to, the entry stays visible but greyed out.
    add_action->setEnabled(can_add);
    WkvPage::add_delete_action(*menu, this, m_services, view, tr("Altersklasse"), QStringLiteral("altersklasse"));
    return menu;
}

// The template id is fixed when the menu is built, so the new group goes to the template shown
// then. The nullptr becomes an empty std::function, which the test in age_group_menu skips.
std::unique_ptr<QMenu> AgeGroups::wkv_altersklassen_vorlagen_menu()
{
    const int vorlage = vorlage_id(m_widgets);
    return age_group_menu(
        m_widgets.tableViewWkvVorlagen, vorlage != 0,
        [vorlage](const AgeGroupInput &eingabe) {
            AltersklassenVorlagen::altersklasse_hinzufuegen(vorlage, eingabe);
        },
        nullptr);
}

// A new group can change which group a starter falls into, so the recomputation follows the
// dialog, and through it the views and the start list are refreshed.
std::unique_ptr<QMenu> AgeGroups::wkv_wettkampf_altersklassen_menu()
{
    const int race = m_chosen.current_wettkampf();
    return age_group_menu(
        m_widgets.tableViewWkvWettkampfAltersklassen, race > 0,
        [race](const AgeGroupInput &eingabe) { Altersklassen::altersklasse_hinzufuegen(race, eingabe); },
        [this] { wkv_starter_altersklassen_berechnen(); });
}

void AgeGroups::wkv_altersklassen_vorlagen_context_menu(const QPoint &position)
{
    WkvPage::exec_menu(m_services.seams, wkv_altersklassen_vorlagen_menu(), m_widgets.tableViewWkvVorlagen, position);
}

void AgeGroups::wkv_wettkampf_altersklassen_context_menu(const QPoint &position)
{
    WkvPage::exec_menu(m_services.seams, wkv_wettkampf_altersklassen_menu(),
                       m_widgets.tableViewWkvWettkampfAltersklassen, position);
}
