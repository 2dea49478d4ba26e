#pragma once

#include <QString>
#include <QStringView>
#include <functional>

// How the prediction engine reads text: words, the sentences they stand in, and what breaks
// the chain of words between them. Plain functions: any thread may call them.
namespace WordText {

/// What a piece of text is to the word model.
struct Token {
    enum class Kind {
        Word,         // letters (and digits among them), with inner apostrophes and hyphens
        SentenceEnd,  // '.', '!', '?', '…' or a line break: the next word starts a sentence
        Break,        // a number or a symbol: the words before it are no context for the next
    };
    Kind kind = Kind::Word;
    QStringView text;  // the word, for Kind::Word
};

/// Calls visit for each token of text in order. Commas, quotes and brackets are no tokens:
/// a phrase goes on across them.
void forEachToken(QStringView text, const std::function<void(const Token&)>& visit);

/// The key a word is counted under: lower case, so "The" at a sentence's start and "the"
/// within it are one word.
QString keyOf(QStringView word);

/// True when text is exactly one word as forEachToken reads it.
bool isWord(QStringView text);

/// Where the cursor is, read from the text before it.
struct Cursor {
    QString partial;             // the word being typed, empty right after a space
    QString previous;            // the word before it in the same phrase, or empty
    QString beforePrevious;      // the word before that, or empty
    bool sentenceStart = false;  // no word before it in its sentence
    /// The phrase before the word being typed began its sentence, so with fewer than two
    /// words there the sentence's start is the context before them.
    bool phraseStartsSentence = false;
};

/// Reads only the last few hundred characters, so a keystroke costs the same in any text.
Cursor cursorAt(QStringView textBeforeCursor);

}  // namespace WordText
