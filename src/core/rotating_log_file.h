#pragma once
// A log file that is moved aside at local midnight: the first record of a new day renames the file
// to "<name>.<yyyy-MM-dd>" (the day it covers) and starts a new one; the 7 newest dated copies stay.
// Not locked: the logging set-up serialises all writers.

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QString>

class RotatingLogFile
{
public:
    static constexpr int kept_copies = 7;

    // Opens (appends to) the file; `now` decides the day of a file that does not exist yet.
    // Throws KovraRuntimeException when the file cannot be opened.
    RotatingLogFile(const QString &path, const QDateTime &now);

    // Writes one whole record (a line, or several for a call trace) in one system call. False
    // when the file did not take all of it (a full disk).
    bool write(const QByteArray &record, const QDateTime &now);
    void close();

private:
    void rotate();
    void remove_old_copies() const;

    QString m_path;
    QFile m_file;
    QDate m_day;
};
