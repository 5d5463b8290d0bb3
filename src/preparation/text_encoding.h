#pragma once
// Participant files come from many programs: besides UTF-8 they may be in a Windows or Latin
// code page. Bytes that are valid UTF-8 are taken as UTF-8; for others uchardet guesses the
// encoding, and the share of characters that decode to rubbish tells whether the guess can be
// trusted.

#include <QByteArray>
#include <QString>

struct TextEncodingGuess
{
    // uchardet's name of the encoding, e.g. "UTF-8", "WINDOWS-1252"; "" when it has no guess.
    QByteArray encoding;
    // The share (0 to 1) of replacement and control characters (other than TAB, CR, LF) in the
    // text decoded with `encoding`; 1 when Qt cannot decode that encoding.
    double mess_ratio = 1.0;

    // True when the bytes can be read as UTF-8 without converting them (UTF-8 or ASCII).
    bool is_utf8() const;
};

namespace TextEncoding {

TextEncodingGuess guess(const QByteArray &data);

// The share of replacement and control characters (other than TAB, CR, LF) in `text`.
double mess_ratio(const QString &text);

// The position of the first control character (other than TAB, CR, LF) in `text`; -1 when it has
// none. Decoded in the wrong code page, letters of another one become such characters.
qsizetype first_control(QStringView text);

// `data` decoded as Mac Roman, the code page of "CSV (Macintosh)" files, whose lines end in CR.
QString mac_roman(const QByteArray &data);

// The number of accented Latin letters of Western European names (ä, ß, é, ...) in `text`: a text
// decoded in the wrong one of two code pages has fewer of them, and odd signs in their place.
qsizetype western_letters(QStringView text);

} // namespace TextEncoding
