#include "text/LocaleEncoding.h"

#include "text/LineBreaks.h"
#include "text/Surrogates.h"

#include <langinfo.h>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

bool isUtf8Name(const QByteArray& name) {
    const QByteArray n = name.toLower().replace("-", "").replace("_", "");
    // ANSI_X3.4-1968 is glibc's name for the C locale's ASCII.
    return n.isEmpty() || n == "utf8" || n == "ansix3.41968" || n == "ascii" || n == "usascii";
}

// Stateless: a multi-byte sequence cut off at the end counts as invalid, not as pending.
// ConvertInitialBom: a U+FEFF is a character wherever it stands, the start of the bytes too, so
// a line of a phrase file reads the same whether it is decoded alone or with the whole file.
QStringDecoder makeDecoder(const QByteArray& name, bool utf8) {
    constexpr auto flags =
        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;
    return utf8 ? QStringDecoder(QStringConverter::Utf8, flags)
                : QStringDecoder(name.constData(), flags);
}

// Stateful: Qt's own Latin-1 encoder forgets its errors when stateless. A stateful encoder
// holds back a surrogate at the very end instead, silently (Qt's UTF-8 encoder either half,
// ICU's a high one), so text with a lone surrogate never reaches it whole: see Surrogates.h.
QStringEncoder makeEncoder(const QByteArray& name, bool utf8) {
    return utf8 ? QStringEncoder(QStringConverter::Utf8) : QStringEncoder(name.constData());
}

}  // namespace

LocaleEncoding LocaleEncoding::current() {
    return LocaleEncoding(QByteArray(nl_langinfo(CODESET)));
}

LocaleEncoding::LocaleEncoding(QByteArray name) : encodingName(std::move(name)) {
    utf8 = isUtf8Name(encodingName) || !QStringEncoder(encodingName.constData()).isValid();
    if (utf8) encodingName = "UTF-8";
}

std::optional<QString> LocaleEncoding::decode(QByteArrayView bytes) const {
    QStringDecoder decoder = makeDecoder(encodingName, utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

bool LocaleEncoding::appendEncoded(QByteArray& out, QStringView text, bool crLfLineBreaks) const {
    const qsizetype start = out.size();
    // Qt's UTF-8 encoder reports a lone surrogate within the text as an error and only holds
    // one back silently at the very end, so for UTF-8 a look at the end is enough and a large
    // document is not scanned twice. ICU's converters are not trusted that far.
    const bool mayHoldLone =
        utf8 ? !text.isEmpty() && text.back().isSurrogate() : Surrogates::hasLone(text);
    if (!mayHoldLone) {
        // One pass over all the text, then the line breaks widened in the bytes: far quicker for
        // a large document than encoding it line by line.
        QStringEncoder encoder = makeEncoder(encodingName, utf8);
        out.resize(start + encoder.requiredSpace(text.size()));
        out.resize(encoder.appendToBuffer(out.data() + start, text) - out.data());
        if (!encoder.hasError()) {
            if (crLfLineBreaks) LineBreaks::expandLfToCrLf(out, start);
            return true;
        }
    }

    // Some character could not be held, or half of one stands alone. The converters put their own
    // marks in its place (U+FFFD, or SUB for most code pages); the locale's rule is '?'. Redo it
    // line by line, and character by character only in the lines that need it.
    out.resize(start);
    const auto appendLine = [&](QStringView line) {
        const qsizetype lineStart = out.size();
        if (!Surrogates::hasLone(line)) {
            QStringEncoder lineEncoder = makeEncoder(encodingName, utf8);
            out.resize(lineStart + lineEncoder.requiredSpace(line.size()));
            out.resize(lineEncoder.appendToBuffer(out.data() + lineStart, line) - out.data());
            if (!lineEncoder.hasError()) return;
            out.resize(lineStart);
        }
        for (qsizetype i = 0; i < line.size();) {
            const bool pair =
                line[i].isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate();
            const QStringView character = line.sliced(i, pair ? 2 : 1);
            const bool halfCharacter = !pair && character.front().isSurrogate();
            QStringEncoder single = makeEncoder(encodingName, utf8);
            const QByteArray bytes = single.encode(character);
            if (halfCharacter || single.hasError() || bytes.isEmpty())
                out.append('?');
            else
                out.append(bytes);
            i += character.size();
        }
    };
    // LF is the same byte in every encoding a locale may use, so lines can be done one by one.
    LineBreaks::forEachLine(text, appendLine,
                            [&] { crLfLineBreaks ? out.append("\r\n", 2) : out.append('\n'); });
    return false;
}
