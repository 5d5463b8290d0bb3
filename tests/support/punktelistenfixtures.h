#pragma once
// Points-list files in the lists' fixed-width layout and ZIP archives written in memory, for the
// tests, the benchmark and the stand-alone fake list server.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace PunktelistenFixtures {

struct Row
{
    qint64 id = 0;
    QString name;
    QString vorname;
    QString jahrgang;
    QString verein;
    QString verband;
    QString punkte;
    QString geschlecht;
};

// One line of a list; the id field is `id_length` characters wide (DSV 5, Pistenbuch 6).
QString line(const Row &row, int id_length = 5);
// The trailer row (id 1000); the Pistenbuch list names its week in the first-name field.
QString trailer(const QString &vorname = QString(), int id_length = 5);
// `count` generated rows of a DSV list (ids from 10001 on) followed by the trailer, LF-separated.
QString generated_list(int count);
// The Pistenbuch list in Windows-1252: two rows, one with "Müller", and the trailer naming the week.
QByteArray pistenbuch_list(const QString &week = QStringLiteral("2025KW04"));

// A ZIP archive with the given members (name, content), stored in memory.
QByteArray zip(const QList<QPair<QString, QByteArray>> &members);

} // namespace PunktelistenFixtures
