#include "preparation/spreadsheet.h"

#include "core/exceptions.h"
#include "core/helper.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <freexl.h>
#include <ixion/address.hpp>
#include <ixion/cell_access.hpp>
#include <ixion/model_context.hpp>
#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/document.hpp>
#include <orcus/spreadsheet/factory.hpp>
#include <orcus/spreadsheet/sheet.hpp>

#include <cmath>

namespace {

QString unreadable(const QString &path, const QString &detail)
{
    return tr("Die Tabelle \"{file}\" konnte nicht gelesen werden: {detail}")
        .replace("{file}", QFileInfo(path).fileName())
        .replace("{detail}", detail);
}

// Rows padded to the widest one.
QList<QStringList> padded(QList<QStringList> rows)
{
    qsizetype width = 0;
    for (const QStringList &row : rows)
        width = std::max(width, row.size());
    for (QStringList &row : rows)
        while (row.size() < width)
            row.append(QString());
    return rows;
}

QList<QStringList> read_xls(const QString &path)
{
    struct Handle
    {
        const void *xls = nullptr;
        ~Handle()
        {
            if (xls)
                freexl_close(xls);
        }
    } file;
    int status = freexl_open(QFile::encodeName(path).constData(), &file.xls);
    const void *handle = file.xls;
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (status == FREEXL_OK)
        status = freexl_select_active_worksheet(handle, 0);
    if (status == FREEXL_OK)
        status = freexl_worksheet_dimensions(handle, &rows, &columns);
    if (status != FREEXL_OK)
        throw KovraApplicationError(unreadable(path, tr("keine lesbare .xls-Datei (FreeXL-Fehler {code})")
                                                         .replace("{code}", QString::number(status))));
    QList<QStringList> table;
    for (unsigned int r = 0; r < rows; ++r) {
        QStringList row;
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(handle, r, c, &cell) != FREEXL_OK)
                throw KovraApplicationError(unreadable(path, tr("Zelle in Zeile {row} ist beschädigt")
                                                                 .replace("{row}", QString::number(r + 1))));
            switch (cell.type) {
            case FREEXL_CELL_INT:
                row.append(QString::number(cell.value.int_value));
                break;
            case FREEXL_CELL_DOUBLE:
                row.append(Spreadsheet::number_text(cell.value.double_value));
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                row.append(QString::fromUtf8(cell.value.text_value));
                break;
            default:
                row.append(QString());
            }
        }
        table.append(row);
    }
    return table;
}

QString orcus_cell_text(const ixion::model_context &context, const ixion::abs_address_t &address)
{
    const ixion::cell_access cell = context.get_cell_access(address);
    switch (cell.get_value_type()) {
    case ixion::cell_value_t::string: {
        const std::string_view text = cell.get_string_value();
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    case ixion::cell_value_t::numeric:
        return Spreadsheet::number_text(cell.get_numeric_value());
    case ixion::cell_value_t::boolean:
        return cell.get_boolean_value() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return QString();
    }
}

QList<QStringList> read_orcus(const QString &path, bool ods)
{
    orcus::spreadsheet::document document{orcus::spreadsheet::range_size_t{1048576, 16384}};
    orcus::spreadsheet::import_factory factory{document};
    try {
        if (ods)
            orcus::orcus_ods(&factory).read_file(QFile::encodeName(path).toStdString());
        else
            orcus::orcus_xlsx(&factory).read_file(QFile::encodeName(path).toStdString());
    } catch (const std::exception &e) {
        throw KovraApplicationError(unreadable(path, QString::fromUtf8(e.what())));
    }
    QList<QStringList> table;
    const orcus::spreadsheet::sheet *sheet = document.get_sheet(0);
    if (!sheet)
        return table;
    const ixion::abs_range_t range = sheet->get_data_range();
    if (!range.valid())
        return table;
    const ixion::model_context &context = document.get_model_context();
    for (ixion::row_t r = 0; r <= range.last.row; ++r) {
        QStringList row;
        for (ixion::col_t c = 0; c <= range.last.column; ++c)
            row.append(orcus_cell_text(context, ixion::abs_address_t(sheet->get_index(), r, c)));
        table.append(row);
    }
    return table;
}

} // namespace

namespace Spreadsheet {

QList<QStringList> read_first_sheet(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix == QLatin1String("xls"))
        return padded(read_xls(path));
    return padded(read_orcus(path, suffix == QLatin1String("ods")));
}

QString number_text(double value)
{
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

QByteArray to_csv(const QList<QStringList> &rows)
{
    static const QRegularExpression line_break(QStringLiteral("\r\n|\r|\n"));
    QByteArray csv;
    for (const QStringList &row : rows) {
        QStringList cells;
        for (QString cell : row)
            cells.append(cell.replace(line_break, QStringLiteral(" ")));
        csv += csv_record(cells, u',').toUtf8() + '\n';
    }
    return csv;
}

} // namespace Spreadsheet
