#pragma once
// The times of a heat on the timing page, newest first: each with its state, the runner's states
// in the earlier runs and, from run 2 on, the total by the race's scoring mode. Rows in the "DQ"
// and "NiZ" states carry their own colours; all others the "OK" colours.

#include "core/constants.h"
#include "models/q_custom_table_models.h"

#include <QSet>
#include <QString>

class ResultsTableModel : public CustomTableModel
{
    Q_OBJECT

public:
    using Modus = ResultModes::ModusGesamtzeit;

    // Reads the heat's times; a heat whose times are all on course or not at start has no rows
    // and no columns.
    ResultsTableModel(int wettkampf_id, int lauf, Modus modus = Modus::Addition, QObject *parent = nullptr);

    // Reads the heat's times again and changes only the rows that differ (see zeilen_ersetzen).
    // Nothing is changed and false returned when the table would gain or lose its columns, as
    // between no rows and some: then a new model shows them.
    bool neu_lesen();
    // The same for the rows of one timing index only, as after its finish.
    bool neu_lesen(const QString &geraete_index);

    Modus modus() const { return m_modus; }

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The shown text of a state: "DQ", "NiZ", "✓" for "OK", nothing for any other.
    static QString state_text(const QVariant &state);
    // The total of a row over its run and the earlier runs, in hundredths; nothing when the
    // scoring mode gives none.
    static std::optional<qint64> total(const QList<QPair<QVariant, QVariant>> &times_and_states, Modus modus);

private:
    Modus m_modus;
    // One copy of each club, age group and state for all rows.
    QSet<QString> m_texts;
};
