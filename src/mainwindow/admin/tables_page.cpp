// The tables page of the administration group and the time difference of two log rows.

#include "mainwindow/admin/tables_page.h"

#include "core/error_text.h"
#include "core/helper.h"
#include "database/table_catalogue.h"
#include "database/table_definitions.h"
#include "database/table_definitions_timing.h"
#include "mainwindow/table_reads.h"
#include "mainwindow/table_services.h"
#include "models/q_sql_table_models.h"
#include "ui/shell/guarded.h"
#include "ui/shell/message_boxes.h"
#include "ui/time_diff.h"
#include "ui/widgets.h"

#include <QButtonGroup>
#include <QDebug>
#include <QHeaderView>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlRecord>
#include <QTableView>

namespace {

// Tab i of the tables page shows catalogue entry i; the reference tables are never edited there.
QList<DatabaseTab> database_tabs(const RefreshingTabWidget &tab_widget)
{
    // Compared by table name, so the position of these two tables in the catalogue does not
    // matter.
    const QStringList reference_tables = {TableQuistorStationen::table_name, TableZeitenGueltigkeit::table_name};
    const QList<CatalogueEntry> &entries = table_catalogue();
    QList<DatabaseTab> tabs;
    // The form must have a tab holding a table view for each catalogue entry, in the same order.
    // Each lambda keeps its own copy of the entry's make function and builds a fresh table
    // description per fill.
    for (int i = 0; i < entries.size(); ++i)
        tabs.append({tab_widget.widget(i)->findChild<QTableView *>(),
                     [make = entries[i].make] { return make(false); }, reference_tables.contains(entries[i].table_name)});
    return tabs;
}

} // namespace

TablesPage::TablesPage(QObject *parent, const WindowServices &services, const TablesPageWidgets &widgets,
                       QButtonGroup &display_type, QThreadPool &threadpool)
    : QObject(parent),
      m_services(services),
      m_widgets(widgets),
      m_display_type(display_type),
      m_state{database_tabs(*widgets.tabWidgetDatenbank)},
      m_reads(new TableReads(this, services, threadpool))
{
}

// Compares button pointers; with no button checked, checkedButton is null and the display counts
// as formatted.
bool TablesPage::raw_display() const
{
    return m_display_type.checkedButton() == m_widgets.radioButtonDbRawData;
}

// Puts a new model on the tab's view, raw or formatted, and then asks m_reads for the rows. The
// table description is moved into whichever branch runs, so its settings have to be made before
// that.
void TablesPage::fill_tab(const DatabaseTab &tab)
{
    std::unique_ptr<AbstractTableInfo> info = tab.table_info();
    // The selects after an edit read as the view scrolls.
    info->in_teilen_lesen = true;
    if (raw_display())
        show_table_contents_raw(std::move(info), tab.view);
    else
        m_reads->make(tab.view, std::move(info));
    if (tab.read_only)
        tab.view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A view such as v_ergebnisliste of a whole season takes long to produce its first row.
    m_reads->read(tab.view, QString());
}

// Fills the first tab on each call, even if its view already has a model; the others wait for
// database_tab_change_handler.
void TablesPage::database_show()
{
    m_services.show_page(Page::Datenbank);
    RefreshingTabWidget *tabs = m_widgets.tabWidgetDatenbank;
    tabs->setCurrentIndex(0);
    // The page is shown many times; the unique connection keeps one refresh request from running
    // database_refresh once per visit.
    connect(tabs, &RefreshingTabWidget::refresh_requested, this, &TablesPage::database_refresh,
            Qt::UniqueConnection);
    fill_tab(m_state.tabs.first());
}

void TablesPage::database_tab_change_handler()
{
    const int index = m_widgets.tabWidgetDatenbank->currentIndex();
    // The index is -1 when no tab is current. A view that has a model counts as filled, so
    // returning to a tab leaves it as it is.
    if (index < 0 || index >= m_state.tabs.size() || m_state.tabs[index].view->model())
        return;
    fill_tab(m_state.tabs[index]);
}

// The old models are let go first because the tab change handler skips views that still have one;
// those tabs would otherwise stay in the previous display mode. The user lands on the first tab
// again.
void TablesPage::database_change_display_mode()
{
    database_page_left();
    database_show();
}

void TablesPage::database_page_left()
{
    // Editors of the formatted display must not stay on the raw columns either.
    for (const DatabaseTab &tab : std::as_const(m_state.tabs))
        m_reads->let_go(tab.view);
}

// Goes through the views of all tabs, not just the current one, whether or not they have been
// filled.
void TablesPage::database_refresh()
{
    for (const DatabaseTab &tab : std::as_const(m_state.tabs))
        m_reads->reread(tab.view);
}

// Sets up the model and its columns without rows; fill_tab requests those afterwards through
// m_reads.
QSqlTableModel *TablesPage::show_table_contents_raw(std::unique_ptr<AbstractTableInfo> table_info,
                                                         QTableView *target)
{
    // Copied before the move below, which leaves table_info null.
    const QString table_name = table_info->table_name;
    auto *model = new KovraSqlTableModel(std::move(table_info), target);
    // With this page as context object the connection ends with the page, so the captured
    // reference to its message boxes is not used after that.
    connect(model, &KovraSqlTableModel::error, this,
            guarded("table error", [&boxes = m_services.boxes](const QString &text) { boxes.show_error_message(text); }));
    // Set before the select, so that the select brings the columns but does not read the table.
    model->setFilter(KovraSqlTableModel::no_rows());
    // A failed select is reported but does not stop the setup: the view still gets the model, with
    // whatever columns it has.
    if (!model->select())
        m_services.boxes.show_error_message(database_error_text(model->lastError()));
    TableServices::set_model(target, model);
    // The description now belongs to the model and is read back from there.
    const AbstractTableInfo &info = *model->table_info;
    const int known = info.real_column_names().size();
    // Runs after the model is set, because the header has no sections to size before. Hidden
    // columns and delegates stay with a view when its model changes, so each column is shown again
    // and returned to the default delegate.
    for (int section = 0; section < model->columnCount(); ++section) {
        target->setColumnHidden(section, false);
        target->setItemDelegateForColumn(section, nullptr);
        target->horizontalHeader()->setSectionResizeMode(section, QHeaderView::Interactive);
        // With 5 described columns and 6 in the model, sections 0 to 4 get their widths, while
        // section 5 keeps its current one and is logged.
        if (section < known)
            target->setColumnWidth(section, info.column(section).width);
        else
            qWarning().noquote() << QStringLiteral("unknown column index %1 of table %2 requested").arg(section).arg(table_name);
    }
    return model;
}

void TablesPage::compute_time_diff(QTableView *table_view)
{
    // The cast gives null for a view without a model or with one not based on QSqlQueryModel; both
    // end in the message below.
    const auto *model = qobject_cast<const QSqlQueryModel *>(table_view->model());
    // selectedRows counts only rows selected across all columns, so two single marked cells are
    // not enough.
    const QModelIndexList rows = table_view->selectionModel() ? table_view->selectionModel()->selectedRows()
                                                              : QModelIndexList();
    if (!model || rows.size() != 2) {
        m_services.boxes.show_error_message(::tr("Bitte markiere genau zwei Zeilen, um deren Zeitdifferenz zu berechnen."));
        return;
    }
    // Values are fetched by column name, so the two logs may order their columns differently. A
    // name the record lacks gives an invalid QVariant, which is passed on to TimeDiff.
    const QSqlRecord a = model->record(rows[0].row());
    const QSqlRecord b = model->record(rows[1].row());
    const QString stamp = QStringLiteral("geraete_zeitstempel"), device = QStringLiteral("geraete_zeit"),
                  stored = QStringLiteral("created");
    m_services.boxes.msg_box(
        QMessageBox::Information, ::tr("Zeitdifferenz"),
        ::tr("Die Zeitdifferenz der Geräte-Zeitstempel der gewählten Zeilen beträgt:") + "\n"
            + TimeDiff::stamp_difference(a.value(stamp), b.value(stamp)) + "\n\n"
            + ::tr("Die Differenz der Geräte-Datum/Uhrzeiten der gewählten Zeilen beträgt:") + "\n"
            + TimeDiff::datetime_difference(a.value(device), b.value(device)) + "\n\n"
            + ::tr("Die Differenz der Datenbank-Speicherzeitpunkte der gewählten Zeilen beträgt:") + "\n"
            + TimeDiff::datetime_difference(a.value(stored), b.value(stored)),
        QMessageBox::Ok);
}
