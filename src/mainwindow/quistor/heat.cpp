// The device page: opening it, its tabs, the choice of the heat being timed and the start list.

#include "core/config.h"
#include "core/constants.h"
#include "core/helper.h"
#include "database/database.h"
#include "database/table_definitions_views.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/quistor/quistor_controller.h"
#include "mainwindow/table_services.h"
#include "models/q_sql_table_models.h"
#include "ui/comboboxes.h"
#include "ui/delegates.h"
#include "ui/form/page_quistor.h"
#include "ui/palettes.h"
#include "ui/shell/guarded.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/windowseams.h"

#include <QRegularExpression>
#include <QTimer>

namespace {

constexpr int results_interval_ms = 4010;

int box_id(const QComboBox *box)
{
    const QVariant data = box->currentData();
    return data.isValid() ? data.toInt() : 0;
}

} // namespace

void QuistorController::quistor_system_show()
{
    Ui_PageQuistor &f = m_pages.quistor;
    m_services.show_page(Page::Quistor);
    f.tabWidgetQuistor->setCurrentIndex(f.tabWidgetQuistor->indexOf(f.tabQuistorSystem));
    quistor_system_poll_start();
    quistor_ui_combobox_veranstaltungen_update();
    // The buttons line up with their fields once the page has its final layout.
    QTimer::singleShot(0, this, guarded("platform_adjustments", [this] { platform_adjustments(); }));
}

void QuistorController::quistor_tab_click_handler(int index)
{
    Ui_PageQuistor &f = m_pages.quistor;
    if (index == 1) {
        quistor_ui_display_current_heat_info();
        quistor_timing_results_display();
        f.tableViewQuistorStartliste->setFocus();
        quistor_timing_results_update_timer();
    } else if (index == 2) {
        const QString number = f.swltBewerbsnummerLineEdit->text();
        if (!number.isEmpty() && number != QLatin1String(Kovra::SWLT_TEST_BEWERBSNR))
            return;
        const auto login = KovraDatabase::select(
            QStringLiteral("SELECT startwerk_de_bewerbsnr, startwerk_de_passwort FROM veranstaltungen WHERE id = :id"),
            {{QStringLiteral(":id"), box_id(f.comboBoxQuistorVeranstaltung)}});
        if (login && !login->isEmpty()) {
            const QVariantList row = login->first().toList();
            f.swltBewerbsnummerLineEdit->setText(row.value(0).toString());
            f.swltPasswortLineEdit->setText(row.value(1).toString());
        }
    }
}

void QuistorController::quistor_ui_combobox_veranstaltungen_update()
{
    QComboBox *box = m_pages.quistor.comboBoxQuistorVeranstaltung;
    const bool filled = ComboBoxes::combobox_veranstaltungen_update(
        *m_services.seams.prompts, box,
        {[this](int) { quistor_ui_combobox_wettkaempfe_update(); },
         [box](int) { MainWindow::combobox_adjust_label_styling(box); }, [this](int) { emit race_left(); }});
    if (filled)
        quistor_ui_combobox_wettkaempfe_update();
    MainWindow::combobox_adjust_label_styling(box);
}

void QuistorController::quistor_ui_combobox_wettkaempfe_update()
{
    Ui_PageQuistor &f = m_pages.quistor;
    ComboBoxes::combobox_wettkaempfe_update(*m_services.seams.prompts, f.comboBoxQuistorVeranstaltung,
                                            f.comboBoxQuistorWettkampf, f.comboBoxQuistorDurchgang,
                                            {[this](int) { quistor_ui_combobox_laeufe_update(); },
                                             [this](int) { quistor_check_for_existing_times(); },
                                             [this](int) { emit race_left(); }});
    quistor_ui_combobox_laeufe_update();
    quistor_check_for_existing_times();
}

void QuistorController::quistor_ui_combobox_laeufe_update()
{
    Ui_PageQuistor &f = m_pages.quistor;
    ComboBoxes::combobox_laeufe_update(f.comboBoxQuistorDurchgang, f.comboBoxQuistorWettkampf,
                                       {[this](int) { quistor_current_heat_changed(); }});
    quistor_ui_display_current_heat_info();
}

void QuistorController::quistor_check_for_existing_times()
{
    Ui_PageQuistor &f = m_pages.quistor;
    const int times = KovraDatabase::select_one_field(QStringLiteral("SELECT count(*) FROM zeiten WHERE wettkampf_id = :id"),
                                                      {{QStringLiteral(":id"), box_id(f.comboBoxQuistorWettkampf)}})
                          .toInt();
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    const QString next_index = f.nextIndexIDXLineEdit->text();
    if (times != 0 || !digits.match(next_index).hasMatch() || next_index.toLongLong() <= 10)
        return;
    m_services.boxes.msg_box(
        QMessageBox::Information, ::tr("Alte Zeitnahmen auf der Quistor Anlage"),
        ::tr("Es wurde ein neuer Wettkampf ausgewählt, auf der Quistor-Anlage sind aber noch Zeitnahmen gespeichert. "
             "Wenn diese aus einem vergangenen Training/Wettkampf stammen und nicht mehr benötigt werden, sollten sie "
             "gelöscht werden.")
            + QStringLiteral("\n\n") + ::tr("Das kann mit dem Button \"Zeitnahmen löschen\" erreicht werden.")
            + QStringLiteral("\n\n")
            + ::tr("Hinweis: es kann vorher mit den Buttons in der Mitte ein Zeitenprotokoll von der Anlage geladen "
                   "werden, falls die Rohdaten der alten Zeitnahmen später doch noch benötigt werden."),
        QMessageBox::Ok);
}

void QuistorController::quistor_current_heat_changed()
{
    Ui_PageQuistor &f = m_pages.quistor;
    const int lauf = box_id(f.comboBoxQuistorDurchgang);
    replace_model(f.tableViewQuistorErgebnisse, nullptr);
    if (lauf == 2) {
        const int orders =
            KovraDatabase::select_one_field(
                QStringLiteral("SELECT count(*) FROM startreihenfolge sr JOIN starter s ON s.id = sr.starter_id "
                               "WHERE sr.lauf = 2 AND s.wettkampf_id = :id"),
                {{QStringLiteral(":id"), box_id(f.comboBoxQuistorWettkampf)}})
                .toInt();
        if (orders == 0) {
            const QString run = QString::number(lauf);
            const int answer = m_services.boxes.msg_box(
                QMessageBox::Information, ::tr("Keine Startliste für Lauf gefunden"),
                ::tr("Für den {lauf_nr}. Lauf wurde noch keine Startliste erstellt.\nDie Zeitnahme kann trotzdem "
                     "durchgeführt werden, aber wenn die Starter in der Tabelle auf der Zeitnahme-Seite in der "
                     "richtigen Reihenfolge erscheinen sollen, bitte auf der Seite\nWettkampfvorbereitungen -> "
                     "Teilnehmer/Altersklassen/Startliste -> Tab Auslosung/Startliste\ndie Einstellungen für den "
                     "{lauf_nr}. Lauf vornehmen")
                    .replace(QLatin1String("{lauf_nr}"), run),
                QMessageBox::Ok, QMessageBox::Ok, Qt::AutoText, ::tr(" zum Startlisten-Tab "));
            if (answer == 2) {
                m_frame.open_link(QStringLiteral("/wkv/startliste"));
                return;
            }
        }
    }
    quistor_ui_display_current_heat_info();
}

KovraSqlTableModel *QuistorController::startlist_model() const
{
    return qobject_cast<KovraSqlTableModel *>(m_pages.quistor.tableViewQuistorStartliste->model());
}

void QuistorController::quistor_ui_display_current_heat_info()
{
    Ui_PageQuistor &f = m_pages.quistor;
    const int wettkampf_id = box_id(f.comboBoxQuistorWettkampf);
    if (wettkampf_id == 0 || wettkampf_id != m_state.wettkampf_id)
        emit race_left();
    const int lauf = box_id(f.comboBoxQuistorDurchgang);
    QTableView *startlist = f.tableViewQuistorStartliste;
    if (!startlist_model()) {
        m_services.tables.show_table_contents(std::make_unique<TableVStartliste>(true), startlist,
                                              QStringLiteral("wettkampf_id = NULL"));
        startlist->setItemDelegate(new RunnerStateHighlightedRowDelegate(startlist));
        const TableVStartliste columns;
        for (int lauf = 1; lauf <= Kovra::MAX_LAEUFE; ++lauf)
            startlist->hideColumn(columns.get_column_number(QStringLiteral("startposition_%1").arg(lauf)));
    }
    if (wettkampf_id > 0 && lauf > 0) {
        m_state.lauf_nr = lauf;
        m_state.wettkampf_id = wettkampf_id;
        f.labelQuistorCurrentHeatInfo->setText(QStringList{f.comboBoxQuistorVeranstaltung->currentText(),
                                                           f.comboBoxQuistorWettkampf->currentText(),
                                                           f.comboBoxQuistorDurchgang->currentText()}
                                                   .join(QStringLiteral(", ")));
        f.labelQuistorCurrentHeatInfo->setPalette(QPalette());
        KovraSqlTableModel *model = startlist_model();
        model->setFilter(QStringLiteral("wettkampf_id = %1").arg(wettkampf_id));
        model->setSort(model->fieldIndex(TableVStartliste::startposition(lauf)), Qt::AscendingOrder);
        model->select();
        model->set_startlist_not_at_start(wettkampf_id, lauf);
    } else {
        f.labelQuistorCurrentHeatInfo->setText(::tr("Kein Wettkampf/Durchgang ausgewählt!"));
        QPalette red;
        red.setColor(QPalette::WindowText, CurrentTheme::theme().RED);
        f.labelQuistorCurrentHeatInfo->setPalette(red);
    }
}

void QuistorController::quistor_timing_results_update_timer()
{
    QTimer *timer = m_frame.timers.value(QStringLiteral("quistor_results"));
    if (!timer || timer->isActive() || m_services.closing())
        return;
    quistor_timing_fetch_queue_pending_and_status_async();
    m_services.seams.start_timer(*timer, results_interval_ms);
}
