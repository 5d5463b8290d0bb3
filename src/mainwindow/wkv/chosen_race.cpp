#include "mainwindow/wkv/chosen_race.h"

#include "ui/form/page_teilnehmer.h"

#include <QComboBox>

ChosenRace::ChosenRace(const Ui_PageTeilnehmer &page) : m_page(page)
{
}

int ChosenRace::current_veranstaltung() const
{
    return m_page.comboBoxWkvAktuelleVeranstaltung->currentData().toInt();
}

int ChosenRace::current_wettkampf() const
{
    return m_page.comboBoxWkvAkWettkampf->currentData().toInt();
}
