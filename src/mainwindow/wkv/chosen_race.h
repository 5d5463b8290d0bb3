#pragma once
// The event and race chosen in the header boxes of the participants page: what the age groups,
// the start list and the imports work on. `Participants` fills and changes the boxes; the others
// read them here.

#include <QString>

class QComboBox;

class ChosenRace
{
public:
    ChosenRace(const QComboBox &veranstaltung_box, const QComboBox &wettkampf_box);

    // The ids, 0 for none.
    int current_veranstaltung() const;
    int current_wettkampf() const;
    // The boxes' texts.
    QString veranstaltung_text() const;
    QString wettkampf_text() const;

private:
    const QComboBox &m_veranstaltung_box;
    const QComboBox &m_wettkampf_box;
};
