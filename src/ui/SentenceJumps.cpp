#include "ui/SentenceJumps.h"

#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace SentenceJumps {
namespace {

// Far more than a sentence, little enough to cost nothing.
constexpr int kWindow = 4000;

QString textBetween(const QTextDocument& document, int from, int to) {
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    return cursor.selectedText();  // block breaks as U+2029, one character each
}

int lastPosition(const QTextDocument& document) {
    return document.characterCount() - 1;
}

bool blank(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

}  // namespace

int startOfSentence(const QTextDocument& document, int position) {
    const int end = lastPosition(document);
    const int at = std::clamp(position, 0, end);
    const int from = std::max(0, at - kWindow);
    // Text after the position too: whether a boundary is one can depend on what follows it.
    const QString text = textBetween(document, from, std::min(end, at + kWindow));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, text);
    // The last boundary at or before the position.
    finder.setPosition(std::min<qsizetype>(at - from + 1, text.size()));
    return from + int(std::max<qsizetype>(finder.toPreviousBoundary(), 0));
}

int startOfWord(const QTextDocument& document, int position) {
    const QTextBlock block = document.findBlock(position);
    if (!block.isValid()) return position;
    const QString text = block.text();  // words never cross a line break
    const int at = position - block.position();
    if (at <= 0 || at >= text.size()) return position;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    finder.setPosition(at);
    if (finder.isAtBoundary()) return position;
    return block.position() + int(std::max<qsizetype>(finder.toPreviousBoundary(), 0));
}

int next(const QTextDocument& document, int sentenceStart) {
    const int end = lastPosition(document);
    const int from = std::clamp(sentenceStart, 0, end);
    const QString text = textBetween(document, from, std::min(end, from + kWindow));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, text);
    finder.setPosition(0);
    // The boundary after this sentence; blank lines between sentences are no sentences.
    for (qsizetype at = finder.toNextBoundary(); at >= 0 && at < text.size();) {
        const qsizetype after = finder.toNextBoundary();
        const qsizetype stop = after < 0 ? text.size() : after;
        if (!blank(QStringView(text).mid(at, stop - at))) return from + int(at);
        at = after;
    }
    return -1;
}

int previous(const QTextDocument& document, int sentenceStart) {
    const int to = std::clamp(sentenceStart, 0, lastPosition(document));
    const int from = std::max(0, to - kWindow);
    const QString text = textBetween(document, from, to);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, text);
    finder.setPosition(text.size());
    for (qsizetype stop = text.size(), at = finder.toPreviousBoundary(); at >= 0;
         stop = at, at = finder.toPreviousBoundary()) {
        if (!blank(QStringView(text).mid(at, stop - at))) return from + int(at);
        if (at == 0) break;
    }
    return -1;
}

}  // namespace SentenceJumps
