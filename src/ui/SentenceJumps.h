#pragma once

class QTextDocument;

// Where speaking starts in a document: where Next and Previous Sentence land, and the start of
// the word or sentence a position is in, by Unicode's word and sentence boundaries. Only a few
// thousand characters around the position are looked at, so a long document costs no more than
// a short one.
namespace SentenceJumps {

/// The start of the sentence that holds the character at position (at the document's end, the
/// last sentence).
int startOfSentence(const QTextDocument& document, int position);

/// The start of the word position is inside of; position itself when it is at a word's start
/// or end, or between words.
int startOfWord(const QTextDocument& document, int position);

/// The start of the sentence after the one that starts at `sentenceStart`; -1 if it is the last.
int next(const QTextDocument& document, int sentenceStart);

/// The start of the sentence before the one that starts at `sentenceStart`; -1 if it is the
/// first.
int previous(const QTextDocument& document, int sentenceStart);

}  // namespace SentenceJumps
