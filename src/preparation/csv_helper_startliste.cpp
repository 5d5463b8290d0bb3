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
    const auto rows = KovraDatabase::select(QStringLiteral(
        "SELECT startnummer, name, wettkampf_altersklasse FROM v_startliste WHERE wettkampf_id = :wettkampf_id"),
                                            {{QStringLiteral(":wettkampf_id"), wettkampf_id}});
    for (const QVariant &row : rows.value_or(QVariantList())) {
        const QVariantList v = row.toList();
        lines.append({v.at(0).toString(), v.at(1).toString(), v.at(2).toString()});
    }
    return lines;
}

QList<QStringList> run_2_lines(int wettkampf_id, bool alle, ResultModes::Reihenfolge order)
{
    QList<QStringList> lines;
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
