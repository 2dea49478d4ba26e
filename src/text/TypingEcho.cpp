#include "text/TypingEcho.h"

#include <array>

namespace {

const std::array<QLatin1StringView, 4> names{QLatin1StringView("off"), QLatin1StringView("letters"),
                                             QLatin1StringView("words"),
                                             QLatin1StringView("sentences")};

bool hasLetterOrDigit(QStringView text) {
    for (const QChar c : text)
        if (c.isLetterOrNumber()) return true;
    return false;
}

// Inside a word: letters, digits, marks, and the apostrophes and hyphens of "don't", "well-known".
bool isWordPart(QChar c) {
    return c.isLetterOrNumber() || c.isMark() || c == u'\'' || c == u'\u2019' || c == u'-';
}

bool endsSentence(QChar c) {
    return c == u'.' || c == u'!' || c == u'?' || c == u'\n';
}

QString lastWord(QStringView before) {
    qsizetype start = before.size();
    while (start > 0 && isWordPart(before[start - 1])) --start;
    QStringView word = before.sliced(start);
    // A quote or dash around a word is not part of it.
    while (!word.isEmpty() && !word.front().isLetterOrNumber()) word = word.sliced(1);
    while (!word.isEmpty() && !word.back().isLetterOrNumber() && !word.back().isMark())
        word.chop(1);
    return word.toString();
}

QString lastSentence(QStringView before, QChar typed) {
    qsizetype start = before.size();
    while (start > 0) {
        const QChar c = before[start - 1];
        // A point inside a number ("3.5") ends nothing.
        const bool inNumber = c == u'.' && start < before.size() && before[start].isDigit() &&
                              start >= 2 && before[start - 2].isDigit();
        if (endsSentence(c) && !inNumber) break;
        --start;
    }
    const QString sentence = before.sliced(start).trimmed().toString();
    if (!hasLetterOrDigit(sentence)) return {};
    return typed == u'\n' ? sentence : sentence + typed;
}

}  // namespace

namespace TypingEcho {

QString modeName(EchoMode mode) {
    return names[size_t(mode)];
}

EchoMode modeNamed(const QString& name) {
    for (size_t i = 0; i < names.size(); ++i)
        if (name == names[i]) return EchoMode(i);
    return EchoMode::Off;
}

bool isModeName(const QString& name) {
    for (const QLatin1StringView known : names)
        if (name == known) return true;
    return false;
}

QString finished(QStringView before, QStringView typed, EchoMode mode) {
    if (typed.size() != 1) return {};  // no text, or an input method's composed string
    const QChar key = typed.front();
    const bool blank = key.isSpace();
    switch (mode) {
        case EchoMode::Off:
            return {};
        case EchoMode::Letters:
            return blank || !key.isPrint() ? QString() : QString(key);
        case EchoMode::Words:
            if (!blank && !key.isPunct() && !key.isSymbol()) return {};
            // The apostrophe and the hyphen go on a word ("don't"); the word ends later.
            if (isWordPart(key)) return {};
            return lastWord(before);
        case EchoMode::Sentences:
            return endsSentence(key) ? lastSentence(before, key) : QString();
    }
    return {};
}

}  // namespace TypingEcho
