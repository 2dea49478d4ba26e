#pragma once

#include <QStringView>
#include <algorithm>

// Lone surrogates: a UTF-16 code unit of D800..DFFF that is not one half of a pair. No narrow
// encoding and not UTF-8 can hold one. They are found here, before a converter sees them: Qt's
// and ICU's stateful encoders hold back a surrogate at the very end of their input (Qt's UTF-8
// encoder either half, ICU's a high one) and drop it without reporting an error, so what a
// converter says about them cannot be trusted.
namespace Surrogates {

/// Whether the code unit at i is a surrogate that is not half of a pair.
inline bool isLoneAt(QStringView text, qsizetype i) {
    const QChar c = text[i];
    if (c.isHighSurrogate()) return !(i + 1 < text.size() && text[i + 1].isLowSurrogate());
    if (c.isLowSurrogate()) return !(i > 0 && text[i - 1].isHighSurrogate());
    return false;
}

/// Where the first lone surrogate of text is, or -1.
inline qsizetype indexOfLone(QStringView text, qsizetype from = 0) {
    const char16_t* data = text.utf16();
    const qsizetype size = text.size();
    // Most text has no surrogate at all: blocks are checked without a branch per code unit (the
    // compiler vectorises the inner loop), and only a block with a surrogate is looked into.
    constexpr qsizetype kBlock = 64;
    qsizetype i = from;
    while (i < size) {
        const qsizetype end = std::min(size, i + kBlock);
        bool any = false;
        for (qsizetype j = i; j < end; ++j) any |= char16_t(data[j] - 0xD800) < 0x800;
        if (any) {
            for (qsizetype j = i; j < end; ++j)
                if (char16_t(data[j] - 0xD800) < 0x800 && isLoneAt(text, j)) return j;
        }
        i = end;
    }
    return -1;
}

inline bool hasLone(QStringView text) {
    return indexOfLone(text) >= 0;
}

/// Calls appendRun for each stretch of text without a lone surrogate (pairs whole in it; may be
/// empty) and appendLone between two stretches, once for each lone surrogate.
template <typename AppendRun, typename AppendLone>
void forEachRun(QStringView text, AppendRun appendRun, AppendLone appendLone) {
    qsizetype start = 0;
    for (qsizetype lone = indexOfLone(text); lone >= 0; lone = indexOfLone(text, start)) {
        appendRun(text.sliced(start, lone - start));
        appendLone();
        start = lone + 1;
    }
    appendRun(text.sliced(start));
}

}  // namespace Surrogates
