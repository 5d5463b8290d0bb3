/*
 * Turns a race's starters into text triples of bib, name and group and writes them as one
 * semicolon-separated file. Run 1 is read straight from a database view; for any other run number
 * the computed run-2 groups are flattened, group by group. Both sources report trouble as an empty
 * list, and the save function takes an empty list as the sign to leave the disk untouched.
 */
#include "preparation/csv_helper.h"

#include "core/exceptions.h"
#include "core/file_writer.h"
#include "core/helper.h"
#include "database/database.h"
#include "preparation/startliste_lauf_2.h"

#include <QDebug>
#include <QStringList>

namespace {

QList<QStringList> run_1_lines(int wettkampf_id)
{
    QList<QStringList> lines;
    const auto rows = KovraDatabase::select_table(
        QStringLiteral(
            "SELECT startnummer, name, wettkampf_altersklasse FROM v_startliste WHERE wettkampf_id = :wettkampf_id"),
        {{QStringLiteral(":wettkampf_id"), wettkampf_id}});
    // No result ends in the same empty list as a race without starters, so the caller needs no
    // case of its own for it.
    if (!rows)
        return lines;
    const int startnummer = rows->column(QStringLiteral("startnummer"));
    const int name = rows->column(QStringLiteral("name"));
    const int altersklasse = rows->column(QStringLiteral("wettkampf_altersklasse"));
    for (const QVariantList &v : rows->rows)
        lines.append({v.value(startnummer).toString(), v.value(name).toString(), v.value(altersklasse).toString()});
    return lines;
}

QList<QStringList> run_2_lines(int wettkampf_id, bool alle, ResultModes::Reihenfolge order)
{
    QList<QStringList> lines;
    // The outer list is computed before the first line is appended. If startliste_lauf_2 throws,
    // the lines are therefore still empty and no partial start list is written.
    try {
        for (const Run2Group &group : startliste_lauf_2(wettkampf_id, alle, order))
            for (const Run2Runner &runner : group.starter)
                lines.append({QString::number(runner.startnummer), runner.name, runner.altersklasse});
    } catch (const KovraLogicException &error) {
        qInfo().noquote() << error.message;
    }
    return lines;
}

} // namespace

int CsvHelper::save_startliste_csv(const QString &path, int wettkampf_id, int lauf, bool alle_startberechtigt,
                                   ResultModes::Reihenfolge reihenfolge)
{
    const QList<QStringList> lines =
        lauf == 1 ? run_1_lines(wettkampf_id) : run_2_lines(wettkampf_id, alle_startberechtigt, reihenfolge);
    if (lines.isEmpty())
        return 0;
    QString text = QStringLiteral("Short Name;Full Name;Gruppe\r\n");
    for (const QStringList &line : lines)
        text += csv_record(line, u';') + QStringLiteral("\r\n");
    KovraFileWriter::write_file(path, text.toUtf8());
    return int(lines.size());
}
