#pragma once
// What the imports share: reading the chosen file and reporting a failure.

#include "core/exceptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtDebug>

// The file's bytes; throws KovraApplicationError naming the file when it cannot be read.
QByteArray read_import_file(const QString &path);

// The lines of a text, as views into it: a line ends at CR LF, LF or CR, and the line end belongs
// to no line.
QList<QStringView> split_lines(QStringView text);

// Runs `fn`. A failure is logged as "{what} fehlgeschlagen: {text}" and passed on as
// KovraApplicationError with its text; a KovraConnectionError stays what it is, and the user's
// Abbrechen (KovraCancelled) passes unchanged.
template <class Fn>
auto logging_failures(const QString &what, Fn fn)
{
    try {
        return fn();
    } catch (const KovraCancelled &) {
        throw;
    } catch (const KovraConnectionError &e) {
        qWarning().noquote() << what + QStringLiteral(" fehlgeschlagen: ") + e.message;
        throw;
    } catch (const KovraError &e) {
        qWarning().noquote() << what + QStringLiteral(" fehlgeschlagen: ") + e.message;
        throw KovraApplicationError(e.message);
    }
}
