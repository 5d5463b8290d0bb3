#pragma once
// ZIP archives built in memory for the tests. A member is given in pieces, each repeated as often
// as asked: a piece is deflated once and its compressed bytes are repeated, so a member that
// inflates to a gigabyte takes some hundred kilobytes and next to no time to build.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace ZipFixtures {

struct Piece
{
    QByteArray bytes;
    qint64 repeat = 1;
};
using Content = QList<Piece>;

// A ZIP archive with the given members (name, content), deflated.
QByteArray zip(const QList<QPair<QString, Content>> &members);

} // namespace ZipFixtures
