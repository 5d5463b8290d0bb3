/*
 * Each call reads the two borrowed combo boxes anew, so the answer follows the current choice at
 * once, and the boxes must outlive this object.
 */
#include "mainwindow/wkv/chosen_race.h"

#include <QComboBox>

ChosenRace::ChosenRace(const QComboBox &veranstaltung_box, const QComboBox &wettkampf_box)
    : m_veranstaltung_box(veranstaltung_box), m_wettkampf_box(wettkampf_box)
{
}

int ChosenRace::current_veranstaltung() const
{
    return m_veranstaltung_box.currentData().toInt();
}

int ChosenRace::current_wettkampf() const
{
    return m_wettkampf_box.currentData().toInt();
}

QString ChosenRace::veranstaltung_text() const
{
    return m_veranstaltung_box.currentText();
}

QString ChosenRace::wettkampf_text() const
{
    return m_wettkampf_box.currentText();
}
