#pragma once
// The program's own errors. Each carries a German text (`message`) that the catching code shows
// in an error box or writes to the log; what() gives the same text in UTF-8.

#include <QString>

#include <exception>

class KovraError : public std::exception
{
public:
    explicit KovraError(const QString &message);
    const char *what() const noexcept override;

    QString message;

private:
    QByteArray m_what;
};

// An error to show to the user.
class KovraApplicationError : public KovraError
{
public:
    using KovraError::KovraError;
};

// A web service or the device was not reachable.
class KovraConnectionError : public KovraApplicationError
{
public:
    using KovraApplicationError::KovraApplicationError;
};

// An operation used wrongly or an impossible state.
class KovraLogicException : public KovraError
{
public:
    using KovraError::KovraError;
};

// A database statement failed; the message is the database's error text.
class KovraDatabaseException : public KovraError
{
public:
    explicit KovraDatabaseException(const QString &message, int sqlite_code = 0)
        : KovraError(message), sqlite_code(sqlite_code)
    {
    }

    // SQLite's extended result code of the failure; 0 where none is known.
    int sqlite_code;
};

// A unique constraint was violated.
class KovraDuplicateKeyException : public KovraDatabaseException
{
public:
    using KovraDatabaseException::KovraDatabaseException;
};

// Invalid input or a state the user can put right.
class KovraRuntimeException : public KovraError
{
public:
    using KovraError::KovraError;
};

// A configuration file that cannot be read or breaks the INI rules. `message` names the file,
// the line (when one is at fault) and the reason; `line` is 0 when the file as a whole is.
class KovraConfigFileException : public KovraRuntimeException
{
public:
    KovraConfigFileException(const QString &file, int line, const QString &reason);

    QString file;
    int line;
    QString reason;
};

// The user chose Abbrechen while a worker ran ("Der Vorgang wurde abgebrochen.").
class KovraCancelled : public KovraError
{
public:
    KovraCancelled();
};

// The runner is already in the timing device's start queue.
class KovraDuplicateRunnerException : public KovraError
{
public:
    using KovraError::KovraError;
};

// The schema check found a difference. The text is "Schema Error {code}: {text}".
class KovraDbSchemaException : public KovraError
{
public:
    static constexpr int schema_empty = 1;
    static constexpr int schema_diff = 2;

    KovraDbSchemaException(const QString &text, int code);

    int code;
};
