/*
 * Enters or edits the two stamps of a time, with a picker that can fill either from the unused
 * ones. The base dialog loads the form, bounds the stamp boxes and on Ok copies them into data,
 * which the caller reads once the dialog has closed. A picker button fetches the unused stamps,
 * runs DialogTimestampSelect on top and writes the chosen row's stamp into a box, leaving the
 * first dialog open. In the edit dialog that write also refreshes the derived fields through
 * valueChanged.
 */
#include "mainwindow/quistor/dialogs_zeiten.h"

#include "core/exceptions.h"
#include "database/database.h"
#include "models/q_custom_table_models.h"
#include "timing/unused_timestamps.h"
#include "ui/dialogs/form_loader.h"
#include "ui/shell/guarded.h"
#include "ui/shell/message_boxes.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTime>

namespace {

// The whole range of a day's stamps, whatever the form says.
constexpr int last_stamp_of_day = 863999999;

QSpinBox *stamp_box(const QDialog &dialog, const char *name)
{
    // The range has to be set before any value, because a spin box clamps what it is given to its
    // limits.
    auto *box = form_child<QSpinBox>(dialog, name);
    box->setRange(0, last_stamp_of_day);
    return box;
}

// "HH:MM:SS,mmm"; empty for 0 (no stamp).
QString time_of_day(int stamp)
{
    // The last digit of a stamp is below a millisecond and drops out: 12345 / 10 is 1234 ms, shown
    // as 00:00:01,234.
    return stamp > 0 ? QTime::fromMSecsSinceStartOfDay(stamp / 10).toString(QStringLiteral("HH:mm:ss,zzz")) : QString();
}

void connect_buttons(QDialog *dialog, QDialogButtonBox *box)
{
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}

} // namespace

// The services are copied, but the message boxes inside them stay a reference and must outlive the
// dialog.
AbstractDialogZeiten::AbstractDialogZeiten(QWidget *parent, const DialogZeitenServices &services, const QString &form)
    : QDialog(parent)
    , m_services(services)
{
    load_dialog_form(*this, form);
    // Plain findChild, as a form may lack this box; the pointer is then null and accepted_ leaves
    // the bib out.
    spinBoxBib = findChild<QSpinBox *>("spinBoxBib");
    spinBoxTimestampStart = stamp_box(*this, "spinBoxTimestampStart");
    spinBoxTimestampStop = stamp_box(*this, "spinBoxTimestampStop");
    buttonBox = form_child<QDialogButtonBox>(*this, "buttonBox");
    connect_buttons(this, buttonBox);
    // The signal is emitted inside accept(), so data is filled by the time the caller sees
    // Accepted.
    connect(this, &QDialog::accepted, this, &AbstractDialogZeiten::accepted_);
}

void AbstractDialogZeiten::accepted_()
{
    data.clear();
    if (spinBoxBib)
        data.insert("startnummer", spinBoxBib->value());
    data.insert("zeitstempel_start", spinBoxTimestampStart->value());
    data.insert("zeitstempel_ziel", spinBoxTimestampStop->value());
}

std::function<void()> AbstractDialogZeiten::picker_slot(const QString &station)
{
    // The station is captured by value, since the slot runs long after the caller's string is
    // gone.
    return user_action(m_services.boxes, "select_unused_timestamp", [this, station] { select_unused_timestamp(station); });
}

void AbstractDialogZeiten::select_unused_timestamp(const QString &station)
{
    const bool start = station == QLatin1String("start");
    DataFrame rows;
    try {
        // Fetched anew at every press, so the picker shows what is unused at that moment.
        rows = UnusedTimestamps::fetch(station);
    } catch (const KovraRuntimeException &e) {
        m_services.boxes.show_error_message(e.message);
        return;
    }
    DialogTimestampSelect picker(this, rows);
    if (m_services.run_dialog(picker) != QDialog::Accepted)
        return;
    // Ok without a marked row arrives here: the picker then leaves the key out instead of storing
    // an empty row.
    if (!picker.data.contains("selected_row")) {
        m_services.boxes.show_error_message(tr("Es wurde keine Zeile ausgewählt"));
        return;
    }
    // The row is a bare list of values, so the stamp is found by its place in
    // UnusedTimestamps::columns; the fetched rows must keep that order.
    const int column = UnusedTimestamps::columns.indexOf("geraete_zeitstempel");
    const int stamp = picker.data.value("selected_row").toList().value(column).toInt();
    (start ? spinBoxTimestampStart : spinBoxTimestampStop)->setValue(stamp);
}

DialogZeitHinzufuegen::DialogZeitHinzufuegen(QWidget *parent, const DialogZeitenServices &services)
    : AbstractDialogZeiten(parent, services, "ui/DialogAddTime.ui")
{
    form_child<QSpinBox>(*this, "spinBoxBib");
    pushButtonSelectStopTimestamp = form_child<QPushButton>(*this, "pushButtonSelectStopTimestamp");
    connect(pushButtonSelectStopTimestamp, &QPushButton::clicked, this, picker_slot("stop"));
}

DialogZeitBearbeiten::DialogZeitBearbeiten(QWidget *parent, const DialogZeitenServices &services, const QString &bib,
                                           int start, int stop)
    : AbstractDialogZeiten(parent, services, "ui/DialogEditTime.ui")
{
    lineEditBib = form_child<QLineEdit>(*this, "lineEditBib");
    lineEditDiff = form_child<QLineEdit>(*this, "lineEditDiff");
    lineEditRunTime = form_child<QLineEdit>(*this, "lineEditRunTime");
    labelTimeOfDayStart = form_child<QLabel>(*this, "labelTimeOfDayStart");
    labelTimeOfDayStop = form_child<QLabel>(*this, "labelTimeOfDayStop");
    pushButtonSelectStartTimestamp = form_child<QPushButton>(*this, "pushButtonSelectStartTimestamp");
    pushButtonSelectStopTimestamp = form_child<QPushButton>(*this, "pushButtonSelectStopTimestamp");
    lineEditBib->setText(bib);
    spinBoxTimestampStart->setValue(start);
    spinBoxTimestampStop->setValue(stop);
    // Fills the derived fields for the passed stamps, before the connections below take over.
    update_diff();
    connect(spinBoxTimestampStart, &QSpinBox::valueChanged, this, &DialogZeitBearbeiten::update_diff);
    connect(spinBoxTimestampStop, &QSpinBox::valueChanged, this, &DialogZeitBearbeiten::update_diff);
    connect(pushButtonSelectStartTimestamp, &QPushButton::clicked, this, picker_slot("start"));
    connect(pushButtonSelectStopTimestamp, &QPushButton::clicked, this, picker_slot("stop"));
}

void DialogZeitBearbeiten::update_diff()
{
    const int start = spinBoxTimestampStart->value();
    const int stop = spinBoxTimestampStop->value();
    // Plain subtraction in 1/10000 s: start 36000000 and stop 36623000 give 623000, which is 62.3
    // s.
    lineEditDiff->setText(QString::number(stop - start));
    labelTimeOfDayStart->setText(time_of_day(start));
    labelTimeOfDayStop->setText(time_of_day(stop));
    // Truncated to hundredths, as the results list shows it.
    lineEditRunTime->setText(stop > 0 ? KovraDatabase::time_from_splitseconds(stop - start) : QString());
}

// Keeps its own copy of the rows, from which take_selection reads the chosen one after Ok.
DialogTimestampSelect::DialogTimestampSelect(QWidget *parent, const DataFrame &rows)
    : QDialog(parent)
    , m_rows(rows)
{
    load_dialog_form(*this, "ui/DialogTimestampSelect.ui");
    tableViewTimestamps = form_child<QTableView>(*this, "tableViewTimestamps");
    buttonBox = form_child<QDialogButtonBox>(*this, "buttonBox");
    // The view is the model's parent and deletes it with itself; setModel alone would not take
    // ownership.
    auto *model = new PandasModel(rows, tableViewTimestamps);
    const QList<std::pair<QString, QString>> headers = {
        {"geraete_zeitstempel", tr("Zeitstempel")}, {"station", tr("Station")},
        {"name", tr("Name/Stnr.")}, {"geraete_zeit", tr("Datum/Uhrzeit")}};
    for (const auto &[column, header] : headers)
        model->setHeaderData(int(rows.columns().indexOf(column)), Qt::Horizontal, header);
    tableViewTimestamps->setModel(model);
    tableViewTimestamps->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableViewTimestamps->setSelectionMode(QAbstractItemView::SingleSelection);
    // Hiding affects the view alone: selected_row still carries these columns, so positions in it
    // match UnusedTimestamps::columns.
    for (const char *hidden : {"id", "geraete_index", "created"})
        tableViewTimestamps->setColumnHidden(int(rows.columns().indexOf(hidden)), true);
    const QList<std::pair<QString, int>> widths = {
        {"geraete_zeitstempel", 150}, {"station", 85}, {"name", 100}, {"geraete_zeit", 220}};
    for (const auto &[column, width] : widths)
        tableViewTimestamps->setColumnWidth(int(rows.columns().indexOf(column)), width);
    connect_buttons(this, buttonBox);
    connect(this, &QDialog::accepted, this, &DialogTimestampSelect::take_selection);
}

void DialogTimestampSelect::take_selection()
{
    data.clear();
    const QModelIndexList selected = tableViewTimestamps->selectionModel()->selectedRows();
    // The view's row number is used directly on m_rows. A sorting or filtering model in between
    // would need mapping back, or another row's stamp would be returned.
    if (!selected.isEmpty())
        data.insert("selected_row", m_rows.row(selected.first().row()));
}
