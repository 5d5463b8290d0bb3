// Age groups: the templates on the left of tab 1, the race's groups on its right, and on tab 2
// the activation of groups and the assignment of the starters.

#include "core/exceptions.h"
#include "database/table_definitions_base.h"
#include "database/table_definitions_views.h"
#include "mainwindow/wkv/wkv_controller.h"
#include "models/q_sql_table_models.h"
#include "mainwindow/table_services.h"
#include "preparation/altersklassen_vorlagen.h"
#include "ui/comboboxes.h"
#include "ui/dialogs/dialog_altersklasse_hinzufuegen.h"
#include "ui/form/page_teilnehmer.h"
#include "ui/shell/guarded.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/userprompts.h"
#include "ui/shell/windowseams.h"

#include <QMenu>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTableView>

namespace {

// Qt gives an invalid QVariant for a box with no current entry, which toInt() turns into 0, so 0
// stands for "no template chosen" in the callers' checks.
int vorlage_id(const Ui_PageTeilnehmer &f)
{
    return f.comboBoxWkvVorlageBearbeiten->currentData().toInt();
}

// A view whose model is still unset, or is of another class, fails the cast and is left alone, so
// callers need not check first. An empty list is passed on as well.
void colour(QTableView *view, const QList<int> &ids)
{
    if (auto *model = qobject_cast<KovraSqlTableModel *>(view->model()))
        model->set_ids_to_color(ids, QStringLiteral("Active"));
}

} // namespace

// Template 3 gives the filter "vorlagen_id = 3"; with no template the filter asks for id 0. The
// view keeps its model between calls, so the columns are hidden just once, when the model is new,
// while filter and sort order are set on every call.
void WkvController::wkv_altersklassen_vorlage_update()
{
    Ui_PageTeilnehmer &f = m_pages.participants;
    const QString filter = QStringLiteral("vorlagen_id = %1").arg(vorlage_id(f));
    const auto [model, created] = filtered_model(
        f.tableViewWkvVorlagen, [] { return std::make_unique<TableAltersklassenVorlagenAltersklassen>(); }, filter);
    if (created)
        hide_columns(f.tableViewWkvVorlagen, {"id", "vorlagen_id", "startreihenfolge_b"});
    sort_by(model, QStringLiteral("relative_staerke"));
}

// Refills the box first, since a new or renamed template can be selected by name only once it is
// listed. An empty name leaves the selection as the refill made it. The table is updated
// explicitly at the end because setCurrentText raises no change signal when the text is already
// the current one.
void WkvController::vorlagen_box_update(const QString &current_name)
{
    Ui_PageTeilnehmer &f = m_pages.participants;
    ComboBoxes::combobox_altersklassen_vorlagen_update(
        *m_services.seams.prompts, f.comboBoxWkvVorlageBearbeiten,
        {user_action(m_services.boxes, "wkv_altersklassen_vorlage_update", [this] { wkv_altersklassen_vorlage_update(); })});
    if (!current_name.isEmpty())
        f.comboBoxWkvVorlageBearbeiten->setCurrentText(current_name);
    wkv_altersklassen_vorlage_update();
}

void WkvController::wkv_vorlage_anlegen()
{
    const QString name = m_services.seams.prompts->text_input(&m_pages.page_stack, tr("Neue Altersklassen-Vorlage anlegen"),
                                                              tr("Neue Vorlage mit folgendem Namen anlegen:"), {});
    // An empty answer ends the action before anything is stored.
    if (name.isEmpty())
        return;
    AltersklassenVorlagen::anlegen(name);
    vorlagen_box_update(name);
}

// Template id and name are both read before the refill, which may change the current entry of the
// box.
void WkvController::wkv_vorlage_kopieren()
{
    Ui_PageTeilnehmer &f = m_pages.participants;
    const int id = vorlage_id(f);
    if (id == 0)
        return;
    const QString name = m_services.seams.prompts->text_input(
        &m_pages.page_stack, tr("Altersklassen-Vorlage kopieren"),
        tr("Vorlage \"%1\" in neue Vorlage mit folgendem Namen kopieren:").arg(f.comboBoxWkvVorlageBearbeiten->currentText()),
        {});
    if (name.isEmpty())
        return;
    // Set up before the copy so that the box is refilled even when kopieren throws; the exception
    // then travels on to the caller. The name is captured by value for the guard.
    const auto refill = qScopeGuard([this, name] { vorlagen_box_update(name); });
    AltersklassenVorlagen::kopieren(id, name);
}

// The template is found by its id, so the old name serves only for the prompt and as the prefilled
// answer. Accepting the prompt unchanged still runs the rename with the same name.
void WkvController::wkv_vorlage_umbenennen()
{
    Ui_PageTeilnehmer &f = m_pages.participants;
    const int id = vorlage_id(f);
    if (id == 0)
        return;
    const QString name = m_services.seams.prompts->text_input(
        &m_pages.page_stack, tr("Altersklassen-Vorlage umbenennen"),
        tr("Neuer Name für die Vorlage \"%1\":").arg(f.comboBoxWkvVorlageBearbeiten->currentText()),
        f.comboBoxWkvVorlageBearbeiten->currentText());
    if (name.isEmpty())
        return;
    AltersklassenVorlagen::umbenennen(id, name);
    vorlagen_box_update(name);
}

void WkvController::wkv_vorlage_loeschen()
{
    Ui_PageTeilnehmer &f = m_pages.participants;
    // The confirmation is handed in as a callback, with Yes as its default button. The box is
    // refilled only when loeschen returns true, and with an empty name, as the deleted entry can
    // no longer be selected.
    if (AltersklassenVorlagen::loeschen(vorlage_id(f), f.comboBoxWkvVorlageBearbeiten->currentText(),
                                        bestaetigung(QMessageBox::Yes, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                                     QMessageBox::Yes)))
        vorlagen_box_update({});
}

// Both choices are required and are checked before any import, the template first. A missing one
// throws with a hint for the user instead of returning silently, and the views are updated only
// when vorlage_importieren returns true.
void WkvController::wkv_altersklassen_set_from_template()
{
    const int vorlage = vorlage_id(m_pages.participants);
    if (vorlage == 0)
        throw KovraRuntimeException(
            tr("Bitte zuerst auf der linken Seite eine Vorlage aus der Dropdown-Liste auswählen."));
    const int race = current_wettkampf();
    if (race < 1)
        throw KovraRuntimeException(
            tr("Bitte zuerst oben eine Veranstaltung und ein Rennen aus den Dropdown-Listen auswählen."));
    if (Altersklassen::vorlage_importieren(
            race, vorlage,
            bestaetigung(QMessageBox::Yes, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)))
        wkv_altersklassen_wettkaempfer_update();
}

void WkvController::wkv_starter_altersklassen_berechnen()
{
    const int race = current_wettkampf();
    // Stops only when neither a race nor an event is chosen. With race 0 and event 7 the
    // calculation still runs and receives (0, 7).
    if (race < 1 && current_veranstaltung() == 0)
        return;
    Altersklassen::neu_berechnen(race, current_veranstaltung());
    // Both the age group tab and the start list show results of the calculation, so both are
    // brought up to date, in this order.
    wkv_altersklassen_wettkaempfer_update();
    wkv_startliste_starter_show();
}

// The ids are collected only for the mode `marked`; in the other modes aktivieren gets an empty
// list and has to go by race and mode alone.
void WkvController::wkv_altersklassen_activate(Altersklassen::Aktivierung mode)
{
    const int race = current_wettkampf();
    if (race < 1)
        return;
    QList<int> marked;
    if (mode == Altersklassen::Aktivierung::marked) {
        marked = selected_ids(m_pages.participants.tableViewWkvAkAltersklassen);
        if (marked.isEmpty())
            throw KovraRuntimeException(tr("Es wurden keine Zeilen zum Hinzufügen markiert"));
    }
    // Placed after the checks, so a missing selection leaves the views untouched, while a failing
    // activation still refreshes them.
    const auto refresh = qScopeGuard([this] { wkv_altersklassen_wettkaempfer_update(); });
    Altersklassen::aktivieren(race, mode, marked);
}

// The ids come from the same view as for activation, and an empty selection throws before the
// refresh guard exists. The views are then refreshed whether deaktivieren succeeds or throws.
void WkvController::wkv_altersklassen_deactivate()
{
    const QList<int> marked = selected_ids(m_pages.participants.tableViewWkvAkAltersklassen);
    if (marked.isEmpty())
        throw KovraRuntimeException(tr("Es wurden keine Zeilen zum Entfernen markiert"));
    const auto refresh = qScopeGuard([this] { wkv_altersklassen_wettkaempfer_update(); });
    Altersklassen::deaktivieren(current_wettkampf(), marked);
}

// Also runs with `alle` set to true after an edit of the competitors view was stored. It re-reads
// only the starters and renews the colours, and does so even when no race is chosen or the
// assignment throws.
void WkvController::wkv_altersklassen_zuordnen(bool alle)
{
    const int race = current_wettkampf();
    const auto refresh = qScopeGuard([this] {
        if (auto *model = qobject_cast<QSqlTableModel *>(m_pages.participants.tableViewWkvAkStarter->model()))
            model->select();
        wkv_altersklassen_mark_active_rows();
    });
    if (race > 0)
        Altersklassen::zuordnen(race, alle);
}

// Brings the four views of groups, competitors and starters in line with the header boxes. Each
// view gets its own model on the first call; later calls just change the filter. The two group
// views share the factory and the filter but not the model, so their columns can differ.
void WkvController::wkv_altersklassen_wettkaempfer_update()
{
    Ui_PageTeilnehmer &f = m_pages.participants;
    const int race = current_wettkampf();
    const QString race_filter = QStringLiteral("wettkampf_id = %1").arg(race);
    const auto groups = [] { return std::make_unique<TableWettkampfAltersklassen>(); };

    const auto [race_groups, race_groups_new] = filtered_model(f.tableViewWkvWettkampfAltersklassen, groups, race_filter);
    if (race_groups_new) {
        hide_columns(f.tableViewWkvWettkampfAltersklassen, {"id", "wettkampf_id", "active", "startreihenfolge_b"});
        // Registered only for a new model, as this method runs again after each recalculation and
        // would otherwise add a further handler every time. A stored edit leads to the
        // recalculation, which comes back here.
        on_submitted(race_groups, "wkv_starter_altersklassen_berechnen", [this] { wkv_starter_altersklassen_berechnen(); });
    }
    sort_by(race_groups, QStringLiteral("relative_staerke"));

    if (filtered_model(f.tableViewWkvAkAltersklassen, groups, race_filter).created)
        show_only_columns(f.tableViewWkvAkAltersklassen, {"altersklasse", "altersklasse_kurz"});

    // Without a race the competitors are filtered by event 0, even if an event is chosen: event 7
    // with race 0 gives "veranstaltungs_id = 0", with race 12 it gives "veranstaltungs_id = 7".
    const QString event_filter = QStringLiteral("veranstaltungs_id = %1").arg(race > 0 ? current_veranstaltung() : 0);
    const auto [competitors, competitors_new] = filtered_model(
        f.tableViewWkvAkAlleTeilnehmer, [] { return std::make_unique<TableWettkaempfer>(); }, event_filter);
    if (competitors_new) {
        hide_columns(f.tableViewWkvAkAlleTeilnehmer, {"id", "veranstaltungs_id", "handy", "email", "id_meldesystem"});
        sort_by(competitors, QStringLiteral("name"));
        on_submitted(competitors, "wkv_altersklassen_zuordnen", [this] { wkv_altersklassen_zuordnen(true); });
    }

    const auto [starters, starters_new] = filtered_model(
        f.tableViewWkvAkStarter, [] { return std::make_unique<TableVStarter>(); }, race_filter);
    if (starters_new)
        show_only_columns(f.tableViewWkvAkStarter,
                          {"name", "wettkampf_altersklasse", "berechnete_altersklasse", "verband", "punkte"});
    // Comes last because colouring needs the models that the calls above put into the views.
    wkv_altersklassen_mark_active_rows();
}

void WkvController::wkv_altersklassen_mark_active_rows()
{
    const int race = current_wettkampf();
    Ui_PageTeilnehmer &f = m_pages.participants;
    // Without a race both views get an empty list, so that ids set for an earlier race do not stay
    // coloured.
    colour(f.tableViewWkvAkAltersklassen, race > 0 ? Altersklassen::aktive_altersklassen(race) : QList<int>());
    colour(f.tableViewWkvAkAlleTeilnehmer, race > 0 ? Altersklassen::starter_wettkaempfer(race) : QList<int>());
}

// Builds the menu for both group views, which differ in how `add` stores the entry and in what
// `after_dialog` does. Returns null while the view has no model; with `can_add` false the add
// entry is shown but disabled.
std::unique_ptr<QMenu> WkvController::age_group_menu(QTableView *view, bool can_add,
                                                    const std::function<void(const AltersklasseEingabe &)> &add,
                                                    const std::function<void()> &after_dialog)
{
    if (!view->model())
        return nullptr;
    auto menu = view_menu(view);
    // The action fires after this function has returned, so the view pointer and both callbacks
    // are captured by value.
    QAction *add_action = menu->addAction(
        tr("Altersklasse hinzufügen"), this, user_action(m_services.boxes, "altersklasse_hinzufuegen", [=, this] {
            DialogAltersklasseHinzufuegen dialog(&m_pages.page_stack);
            // Runs after a cancelled dialog and after a throwing `add` too. The cast is used
            // unchecked, which relies on the model test at the top and on the view keeping a
            // QSqlTableModel.
            const auto refresh = qScopeGuard([view, after_dialog] {
                qobject_cast<QSqlTableModel *>(view->model())->select();
                if (after_dialog)
                    after_dialog();
            });
            if (m_services.seams.run_dialog(dialog) == QDialog::Accepted)
                add(dialog.data);
        }));
    add_action->setEnabled(can_add);
    add_delete_action(*menu, view, tr("Altersklasse"), QStringLiteral("altersklasse"));
    return menu;
}

std::unique_ptr<QMenu> WkvController::wkv_altersklassen_vorlagen_menu()
{
    const int vorlage = vorlage_id(m_pages.participants);
    // The template id is fixed when the menu is built, so the new group goes to the template that
    // was chosen then. The nullptr becomes an empty std::function, which the guard tests before
    // calling.
    return age_group_menu(
        m_pages.participants.tableViewWkvVorlagen, vorlage != 0,
        [vorlage](const AltersklasseEingabe &eingabe) { AltersklassenVorlagen::altersklasse_hinzufuegen(vorlage, eingabe); },
        nullptr);
}

std::unique_ptr<QMenu> WkvController::wkv_wettkampf_altersklassen_menu()
{
    const int race = current_wettkampf();
    // A new group can change which group a starter falls into, hence the recalculation after the
    // dialog, which also reloads the views.
    return age_group_menu(
        m_pages.participants.tableViewWkvWettkampfAltersklassen, race > 0,
        [race](const AltersklasseEingabe &eingabe) { Altersklassen::altersklasse_hinzufuegen(race, eingabe); },
        [this] { wkv_starter_altersklassen_berechnen(); });
}

void WkvController::wkv_altersklassen_vorlagen_context_menu(const QPoint &position)
{
    exec_menu(wkv_altersklassen_vorlagen_menu(), m_pages.participants.tableViewWkvVorlagen, position);
}

void WkvController::wkv_wettkampf_altersklassen_context_menu(const QPoint &position)
{
    exec_menu(wkv_wettkampf_altersklassen_menu(), m_pages.participants.tableViewWkvWettkampfAltersklassen, position);
}
