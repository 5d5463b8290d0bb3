#pragma once
// The one place where the texts of errors reach German: what SQLite, the file system and Qt's
// network layer report arrives in English (SQLite and the system speak English unless told
// otherwise) and is turned into a German sentence for the boxes; the original stays in the log.

#include <QFileDevice>
#include <QNetworkReply>
#include <QString>

#include <exception>

class QSqlError;

// The text of an error for boxes and logs, in German: `message` of the program's errors; for a
// standard error (std::bad_alloc, or what a library throws in English) a German sentence, its
// own text going to the log; "Unbekannter Fehler" for anything else.
QString exception_text(std::exception_ptr error);
// The error's own text: `message` of the program's errors, what() of other standard errors.
QString exception_original(std::exception_ptr error);

// A German sentence for an SQLite failure, by its extended result code (`original` is SQLite's
// own text; a violated UNIQUE constraint names its table there, and a trigger's RAISE text is
// the program's own and stays as it is). A statement SQLite cannot run is named in German with
// what it names ("Die Tabelle "x" gibt es nicht."); other codes without a sentence of their own
// give a general one with the code, the original belonging in the log.
QString database_error_text(int extended_code, const QString &original);
// The same for a failure reported through Qt's SQLite driver.
QString database_error_text(const QSqlError &error);

// A German reason for a failed file operation: the system's text for the usual causes (full
// disk, read-only medium, missing permission, missing file) in German, else the text as given.
QString file_error_text(const QFileDevice &file);
QString file_error_text(const QString &system_text);

// A German sentence for a failed network request to `server` (never an address with its query,
// which may hold a password).
QString network_error_text(QNetworkReply::NetworkError error, const QString &server);
