#include "textcodec.h"

#include <QtCore/QStringDecoder>
#include <QtCore/QStringEncoder>

namespace rtl {

namespace {

// QStringEncoder replaces what it cannot encode with its own substitute;
// the system's files want '?' instead, as Windows writes them.
QByteArray encode(const char *codec, QStringView text)
{
    QStringEncoder encoder(codec, QStringConverter::Flag::Stateless);
    Q_ASSERT(encoder.isValid());
    QByteArray out;
    out.reserve(text.size());
    // Encode character by character only where needed: the common case is one call.
    QByteArray whole = encoder.encode(text);
    if (!encoder.hasError() && whole.size() == text.size())
        return whole;
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype len = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        QStringEncoder single(codec, QStringConverter::Flag::Stateless);
        QByteArray bytes = single.encode(text.mid(i, len));
        if (single.hasError() || bytes.size() != 1)
            out.append('?');
        else
            out.append(bytes);
        i += len - 1;
    }
    return out;
}

QString decode(const char *codec, QByteArrayView bytes)
{
    QStringDecoder decoder(codec, QStringConverter::Flag::Stateless);
    Q_ASSERT(decoder.isValid());
    return decoder.decode(bytes);
}

} // namespace

QByteArray toCp1251(QStringView text) { return encode("windows-1251", text); }
QString fromCp1251(QByteArrayView bytes) { return decode("windows-1251", bytes); }
QByteArray toCp866(QStringView text) { return encode("IBM866", text); }
QString fromCp866(QByteArrayView bytes) { return decode("IBM866", bytes); }

} // namespace rtl
