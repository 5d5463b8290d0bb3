#pragma once
// The start list of the heat on the Zeitnahme tab (`tableViewQuistorStartliste`): its model in the
// run's start order and its colours by the runners' states (waiting, on course, result, not at
// start). The other topics ask it for a change or a reading; only it touches the model.

#include "mainwindow/window_services.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class KovraSqlTableModel;
class QTableView;
struct Heat;
struct StartlistRunner;

class TimingStartList : public QObject
{
    Q_OBJECT

public:
    TimingStartList(QObject *parent, const WindowServices &services, QTableView &view, const Heat &heat);

    // Shows the starters of race `wettkampf_id` in the start order of run `lauf`, coloured by who is
    // not at start; while no race and run are chosen, an empty list.
    void show(int wettkampf_id, int lauf);
    // Colours the rows whose bib is one of the short names under each state in that state, in
    // the order given; the state's former rows lose it.
    void colour_bibs(const QList<std::pair<QString, QStringList>> &short_names_by_state);
    // Colours the rows of each bib by the state of its newest time: "DQ" and "NiZ" as such, any
    // other as "OK", none without a time. With `whole` these are all of the heat's bibs and the
    // other rows lose the result colours; else only these bibs change.
    using NewestStates = QList<std::pair<QString, std::optional<QString>>>;
    void colour_results(const NewestStates &newest_states, bool whole);
    // Whether the result colours were given whole to the rows shown: rows read again since may
    // be new starters with times.
    bool results_coloured() const { return m_results_coloured; }
    void recolour_not_at_start();
    // The same, unless nothing the not-at-start colours follow changed since the last time.
    void recolour_not_at_start_if_changed();
    // The starter ids coloured in `state`.
    QList<int> coloured_ids(const QString &state) const;
    // The starters in the list's order.
    QList<StartlistRunner> runners() const;
    // The bib of the last selected row; empty without one.
    QString selected_bib() const;

private:
    struct Row
    {
        int row;
        int id;
    };
    // What the not-at-start colours follow: the heat, its data, the list and its colours.
    struct NotAtStartInputs
    {
        int wettkampf_id = 0;
        int lauf = 0;
        QString data_mark;
        const KovraSqlTableModel *list = nullptr;
        int rows = 0;
        quint64 colours = 0;
        bool operator==(const NotAtStartInputs &) const = default;
    };
    NotAtStartInputs not_at_start_inputs(const KovraSqlTableModel &list) const;
    KovraSqlTableModel *model() const;
    // The list's rows by bib, read again when the page shows another list or the list changed:
    // every finish and every poll colours the list by thousands of bibs.
    const QHash<QString, QList<Row>> &rows();
    void forget_rows();

    WindowServices m_services;
    QTableView &m_view;
    const Heat &m_heat;
    QPointer<const KovraSqlTableModel> m_rows_model;
    QList<QMetaObject::Connection> m_rows_connections;
    QHash<QString, QList<Row>> m_rows;
    NotAtStartInputs m_not_at_start_inputs;
    bool m_results_coloured = false;
};
