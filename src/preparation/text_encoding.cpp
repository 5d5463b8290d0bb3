/*
 * Finds out how the bytes of a text are encoded and measures how plausible the decoded text looks.
 * guess tries strict UTF-8 first and asks uchardet only when that fails, then rates the result
 * with mess_ratio; the other functions let a caller compare or locate signs of a wrong code page.
 */
#include "preparation/text_encoding.h"

#include <QStringDecoder>

#include <uchardet.h>

#include <algorithm>
#include <memory>

// ASCII counts because every ASCII text is also valid UTF-8; an empty name gives false.
bool TextEncodingGuess::is_utf8() const
{
    const QByteArray name = encoding.toUpper();
    return name == "UTF-8" || name == "ASCII";
}

namespace TextEncoding {

TextEncodingGuess guess(const QByteArray &data)
{
    // Text that decodes as UTF-8 is UTF-8: uchardet takes short UTF-8 texts with a few umlauts for
    // Latin-1, and converting them would garble every umlaut.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(data);
    if (!utf8.hasError())
        return {QByteArrayLiteral("UTF-8"), mess_ratio(text)};

    // The smart pointer frees the detector on the early returns as well.
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, decltype(&uchardet_delete)> detector(uchardet_new(),
                                                                                                   &uchardet_delete);
    TextEncodingGuess result;
    if (uchardet_handle_data(detector.get(), data.constData(), size_t(data.size())) != 0)
        return result;
    // uchardet settles its result only once the end of the data is announced, so this precedes the
    // charset query.
    uchardet_data_end(detector.get());
    result.encoding = QByteArray(uchardet_get_charset(detector.get()));
    if (result.encoding.isEmpty())
        return result;
    QStringDecoder decoder(result.encoding.constData());
    // For an encoding unknown to Qt the name is kept and the ratio stays at 1.
    if (decoder.isValid())
        result.mess_ratio = mess_ratio(decoder.decode(data));
    return result;
}

namespace {

// The category also covers U+0080 to U+009F, which bytes 0x80 to 0x9F become when read as Latin-1.
bool is_control(QChar c)
{
    return c.category() == QChar::Other_Control && c != u'\t' && c != u'\r' && c != u'\n';
}

} // namespace

double mess_ratio(const QString &text)
{
    if (text.isEmpty())
        return 0.0;
    qsizetype messy = 0;
    for (const QChar c : text)
        if (c == QChar::ReplacementCharacter || is_control(c))
            ++messy;
    return double(messy) / double(text.size());
}

qsizetype first_control(QStringView text)
{
    const auto found = std::find_if(text.cbegin(), text.cend(), is_control);
    return found == text.cend() ? -1 : found - text.cbegin();
}

qsizetype western_letters(QStringView text)
{
    static const QString letters = QStringLiteral("äöüÄÖÜßàáâãåæçèéêëìíîïñòóôõøùúûÀÁÂÃÅÆÇÈÉÊËÌÍÎÏÑÒÓÔÕØÙÚÛœŒ");
    return std::count_if(text.cbegin(), text.cend(), [](QChar c) { return letters.contains(c); });
}

QString mac_roman(const QByteArray &data)
{
    QStringDecoder decoder("macintosh");
    return decoder.decode(data);
}

} // namespace TextEncoding
