// Several times of one runner in one run: the marked cells' menu and taking one time out of the run.

#include "mainwindow/ergebnisse/uncounted_time.h"

#include "mainwindow/ergebnisse/results_page.h"

#include "core/constants.h"
#include "models/q_sql_table_models.h"
#include "timing/intake.h"
#include "timing/times_store.h"
#include "ui/palettes.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/windowseams.h"

#include <QBrush>
#include <QDebug>
#include <QMenu>
#include <QTableView>

// Links the results table's right click to one change of the stored times. A cell's background
// colour decides whether the menu opens, and the chosen action hands the same index on. The second
// step works out run, race, start number and time from that index and the page's model, asks the
// user, and passes the change to the window's change_times together with a page refresh and an
// error message. It checks index and model again itself, so it can also be called without the
// menu.
UncountedTime::UncountedTime(QObject *parent, const WindowServices &services, const QTableView &results_table,
                             ResultsPage &results_page)
    : QObject(parent), m_services(services), m_results_table(results_table), m_results_page(results_page)
{
}

// The position is in viewport coordinates, as indexAt expects, so the viewport also maps it to the
// screen for the menu.
void UncountedTime::ergebnisliste_context_menu(const QPoint &position)
{
    const QTableView *view = &m_results_table;
    const QModelIndex index = view->indexAt(position);
    if (!index.isValid())
        return;
    const QVariant background = index.data(Qt::BackgroundRole);
    const auto multiple = CurrentTheme::theme().color_pair(Kovra::RunnerState::MULTIPLE);
    if (!multiple || !background.canConvert<QBrush>())
        return;
    const QBrush brush = background.value<QBrush>();
    // The colour is the only mark of a cell with several times, so it must equal the current
    // theme's colour exactly. The style is compared too, because a brush without a pattern still
    // carries a colour.
    if (brush.style() != Qt::SolidPattern || brush.color() != multiple->background())
        return;
    // Over the cells, where it opens.
    QMenu menu(view->viewport());
    QFont font = menu.font();
    font.setPointSize(11);
    menu.setFont(font);
    const QAction *nicht_werten = menu.addAction(tr("Zeit nicht werten"));
    if (m_services.seams.run_menu(menu, view->viewport()->mapToGlobal(position)) == nicht_werten)
        ergebnisse_zeit_nicht_werten(index);
}

void UncountedTime::ergebnisse_zeit_nicht_werten(const QModelIndex &index)
{
    if (!index.isValid() || !m_results_page.state().model) {
        qCritical("Ungültiger Index aus tableViewErgebnisliste an ergebnisse_zeit_nicht_werten übergeben");
        return;
    }
    const KovraSqlTableModel &model = *m_results_page.state().model;
    int lauf = 0;
    // The run is the n whose field zeit_n sits in the clicked column: for the column of zeit_2, n
    // = 1 does not match, n = 2 sets lauf to 2 and the loop ends. A missing field gives -1, which
    // no valid column equals, and 0 means no run column.
    for (int n = 1; n <= Kovra::MAX_LAEUFE && lauf == 0; ++n)
        if (model.fieldIndex(QStringLiteral("zeit_%1").arg(n)) == index.column())
            lauf = n;
    if (lauf == 0) {
        qCritical().noquote() << "Die übergebene Spaltennummer gehört nicht zu einer Laufzeit: " << index.column();
        return;
    }
    // Race and start number come from the clicked row, not from the page's boxes.
    const int race = model.index(index.row(), model.fieldIndex(QStringLiteral("wettkampf_id"))).data().toInt();
    const QString startnummer =
        model.index(index.row(), model.fieldIndex(QStringLiteral("startnummer"))).data().toString();
    const QString zeit = index.data(Qt::DisplayRole).toString();
    // The display role gives the text for the question, the user role the number that identifies
    // the time.
    const qint64 hundertstel = index.data(Qt::UserRole).toLongLong();
    if (startnummer.isEmpty()) {
        m_services.boxes.msg_box(QMessageBox::Warning, tr("Kein Läufer verfügbar"),
                                 tr("Es wurde keine Zeile markiert oder die markierte Zeile hat keine Startnummer!"),
                                 QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    const QString text =
        tr("Soll die Zeit {zeit} von Startnummer {stnr} im {lauf_nr}.Lauf nicht gewertet werden?")
            .replace(QLatin1String("{zeit}"), zeit)
            .replace(QLatin1String("{stnr}"), startnummer)
            .replace(QLatin1String("{lauf_nr}"), QString::number(lauf))
        + QLatin1Char('\n')
        + tr("Diese Funktion ist für den Fall gedacht, dass ein Wiederholungslauf gewährt wurde (z.B. wegen "
             "Behinderung), oder wenn der Startrichter versehentlich die Startschranke ausgelöst hat.")
        + QLatin1Char('\n') + tr("Hinweis: die Zeit verschwindet aus der Ergebnisliste.");
    if (m_services.boxes.msg_box(QMessageBox::Warning, tr("Zeit nicht werten"), text) != QMessageBox::Ok)
        return;
    // The work holds copies of its values and no index, so a table rebuilt meanwhile cannot
    // redirect it. The hundredths are needed because race, run and start number alone fit several
    // times here.
    m_services.change_times(TimesChange::of(
        QStringLiteral("Zeit nicht werten %1 im %2. Lauf").arg(startnummer).arg(lauf),
        [race, lauf, startnummer, hundertstel] {
            KovraTimesStore::invalidate_time(race, lauf, startnummer, QVariant(), hundertstel);
        },
        [this] { m_results_page.ergebnisse_update(); },
        [this](const QString &reason) { m_services.boxes.show_error_message(reason); }));
}
