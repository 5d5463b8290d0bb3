#pragma once
// The event and race chosen in the header boxes of the participants page: what the age groups,
// the start list and the imports work on.

struct Ui_PageTeilnehmer;

class ChosenRace
{
public:
    explicit ChosenRace(const Ui_PageTeilnehmer &page);

    // The ids, 0 for none.
    int current_veranstaltung() const;
    int current_wettkampf() const;

private:
    const Ui_PageTeilnehmer &m_page;
};
