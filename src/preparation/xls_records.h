#pragma once
// What FreeXL leaves out of an .xls file, read from the file's own records (the BIFF5 or BIFF8
// stream inside the OLE2 compound file): the sheets' names and visibility, which cells a date
// format shows as dates (FreeXL knows only some of those formats), and the results that formula
// cells hold (FreeXL gives no value for them). Every offset and length is checked against the
// file; a broken structure ends the read with an error, never a read beyond the data.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>

namespace XlsRecords {

// The result that a formula cell holds, as the program that wrote the file computed it.
struct Formula
{
    enum class Kind {
        Number,
        Text,
        Boolean,
        // The formula gives an error ("#DIV/0!"): no value.
        Error,
        // The file holds no result: the sheet shows a value that cannot be read here.
        Unread,
    };
    Kind kind = Kind::Unread;
    double number = 0;
    QString text;
};

// A number cell (also a formula's number) whose format shows a date.
struct DateCell
{
    double serial = 0;
    QString format;
};

struct FirstSheet
{
    // Why the file cannot be read ("" when it can): its structure is broken, or it is encrypted.
    QString broken;
    QString name;
    bool hidden = false;
    bool date1904 = false;
    // By cell_key().
    QHash<quint32, Formula> formulas;
    QHash<quint32, DateCell> dates;
};

// The key of a cell in FirstSheet, row and column counted from 0.
inline quint32 cell_key(quint32 row, quint32 column)
{
    return (row << 16) | (column & 0xFFFF);
}

// Reads the sheet named `name` (the first of the file as FreeXL takes it), or the first worksheet
// when the file has none of that name. A file that is no compound file gives nothing but `name`. `keep` is told the bytes of every entry kept, so the caller can refuse a file that
// holds more than a participant list; what it throws passes on.
FirstSheet read_sheet(const QByteArray &file, const QString &name, const std::function<void(qint64)> &keep);

} // namespace XlsRecords
