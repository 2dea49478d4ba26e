#include "prediction/WordText.h"

#include <vector>

namespace WordText {

namespace {

// Enough for the partial word and the two before it in any real text.
constexpr qsizetype kCursorWindow = 400;

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c.category() == QChar::Mark_NonSpacing ||
           c.category() == QChar::Mark_SpacingCombining;
}

// Joins the parts of "don't", "E-Mail" and "l’homme" when letters stand on both sides.
bool isJoiner(QChar c) {
    return c == u'\'' || c == u'\u2019' || c == u'-' || c == u'\u2010';
}

bool endsSentence(QChar c) {
    return c == u'.' || c == u'!' || c == u'?' || c == u'\u2026' || c == u'\n' || c == u'\r' ||
           c == u'\u2029';
}

// Punctuation a phrase goes on across.
bool isSoft(QChar c) {
    return c.isSpace() || c == u',' || c == u';' || c == u'"' || c == u'(' || c == u')' ||
           c == u'\u201c' || c == u'\u201d' || c == u'\u201e' || c == u'\u00ab' || c == u'\u00bb' ||
           c == u'\u2018' || c == u'\'' || c == u'\u2019' || c == u'-' || c == u'\u2013' ||
           c == u'\u2014' || c == u'[' || c == u']' || c == u'*' || c == u'_';
}

bool hasLetter(QStringView word) {
    for (QChar c : word)
        if (c.isLetter()) return true;
    return false;
}

}  // namespace

void forEachToken(QStringView text, const std::function<void(const Token&)>& visit) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (isWordChar(c)) {
            qsizetype end = i + 1;
            while (end < n) {
                if (isWordChar(text[end])) {
                    ++end;
                } else if (isJoiner(text[end]) && end + 1 < n && isWordChar(text[end + 1])) {
                    end += 2;
                } else {
                    break;
                }
            }
            const QStringView word = text.mid(i, end - i);
            // A number predicts nothing and is no context: "page 5 of" is not "page of".
            visit(hasLetter(word) ? Token{Token::Kind::Word, word} : Token{Token::Kind::Break, {}});
            i = end;
        } else if (endsSentence(c)) {
            visit(Token{Token::Kind::SentenceEnd, {}});
            ++i;
        } else if (isSoft(c)) {
            ++i;
        } else {
            visit(Token{Token::Kind::Break, {}});
            ++i;
        }
    }
}

QString keyOf(QStringView word) {
    return word.toString().toLower();
}

bool isWord(QStringView text) {
    int words = 0;
    bool other = false;
    forEachToken(text, [&](const Token& token) {
        if (token.kind == Token::Kind::Word && token.text.size() == text.size())
            ++words;
        else
            other = true;
    });
    return words == 1 && !other;
}

Cursor cursorAt(QStringView textBeforeCursor) {
    QStringView text = textBeforeCursor;
    bool cut = false;
    if (text.size() > kCursorWindow) {
        text = text.last(kCursorWindow);
        cut = true;
        // The first word may be cut in two: start after it.
        qsizetype start = 0;
        while (start < text.size() && isWordChar(text[start])) ++start;
        text = text.mid(start);
    }
    // The word being typed: word characters at the end, with a joiner typed last ("E-").
    qsizetype partialStart = text.size();
    while (partialStart > 0) {
        const QChar c = text[partialStart - 1];
        if (isWordChar(c)) {
            --partialStart;
        } else if (isJoiner(c) && partialStart >= 2 && isWordChar(text[partialStart - 2])) {
            --partialStart;
        } else {
            break;
        }
    }
    Cursor cursor;
    cursor.partial = text.mid(partialStart).toString();
    std::vector<QStringView> phrase;  // the words of the phrase before the partial word
    bool sentenceStart = !cut;
    forEachToken(text.first(partialStart), [&](const Token& token) {
        if (token.kind == Token::Kind::Word) {
            phrase.push_back(token.text);
        } else {
            phrase.clear();
            sentenceStart = token.kind == Token::Kind::SentenceEnd;
        }
    });
    cursor.sentenceStart = phrase.empty() && sentenceStart;
    cursor.phraseStartsSentence = sentenceStart;
    if (!phrase.empty()) cursor.previous = phrase.back().toString();
    if (phrase.size() >= 2) cursor.beforePrevious = phrase[phrase.size() - 2].toString();
    return cursor;
}

}  // namespace WordText
