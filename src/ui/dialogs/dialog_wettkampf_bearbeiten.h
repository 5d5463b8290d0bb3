#pragma once
// The race dialog: creates a race in an event or edits a stored race, with its course, jury and
// weather data. The values reach the caller as `data` once the user confirmed.

#include "preparation/wettkampf.h"

#include <QDialog>
#include <QVariant>

class QComboBox;
class QDateEdit;
class QDialogButtonBox;
class QLineEdit;
class QSpinBox;
class QTimeEdit;

class DialogWettkampfBearbeiten : public QDialog
{
    Q_OBJECT

public:
    // With `wettkampf_id` the dialog edits that race, else it creates one in `veranstaltungs_id`.
    // Throws KovraLogicException without either id, KovraRuntimeException when the form is
    // missing or the race or event does not exist.
    DialogWettkampfBearbeiten(QWidget *parent, const QVariant &veranstaltungs_id = {},
                              const QVariant &wettkampf_id = {});

    // The least width of a course field of a run, in average characters.
    static constexpr int course_field_chars = 18;

    // The values of the widgets, built when the user confirmed; empty before.
    RaceInput data;
    QVariant wettkampf_id;
    QVariant veranstaltungs_id;

    void accepted();
    // The penalty percent is only asked for penalty scoring.
    void set_penalty_enabled();
    // Federation points races know no best-run scoring; the kids' cross is scored by penalty.
    void select_wertung_for_kategorie();
    void copy_data_from_first_run();

private:
    struct LaufFelder
    {
        QLineEdit *strecke, *laenge, *homo, *hoehe_start, *hoehe_ziel, *kurssetzer, *tore, *richtungsaenderungen,
            *wetter, *schnee, *temp;

        QList<QLineEdit *> all() const
        {
            return {strecke, laenge, homo, hoehe_start, hoehe_ziel, kurssetzer, tore, richtungsaenderungen,
                    wetter, schnee, temp};
        }
    };

    template <typename T>
    T *child(const QString &name) const;
    LaufFelder lauf_felder(int lauf) const;
    void fill(const RaceInput &eingabe);

    QComboBox *m_kategorie, *m_wertung, *m_disziplin, *m_startreihenfolge;
    QLineEdit *m_name, *m_code, *m_schiedsrichter, *m_rennleiter, *m_trainer, *m_zeitnehmer;
    QSpinBox *m_laeufe, *m_swlt_id, *m_min_zuschlag, *m_max_punkte, *m_penalty;
    QDateEdit *m_datum;
    QTimeEdit *m_startzeit1, *m_startzeit2;
    QDialogButtonBox *m_buttons;
};
