#pragma once

#include <QString>

/// Maps offsets in the text a voice was given back to positions in the document it came from.
/// The voice gets the document's text with CR LF at each line break, where the document holds
/// one separator character; everything else is the same, unit for unit (surrogate pairs,
/// combining marks and no-break spaces included), so only the CRs shift an offset.
///
/// Word events come in order, so each lookup scans on from the one before: reading a whole
/// document costs one pass over its text, spread over its words.
class SpokenTextMap {
public:
    SpokenTextMap() = default;
    /// spoken: the whole text as the voice got it from the document (CR LF breaks); start: the
    /// offset in it where the utterance began (Speak from the cursor speaks a part of it).
    SpokenTextMap(QString spoken, qsizetype start);

    /// The offset in spoken (the document's whole text with CR LF breaks) of a document
    /// position: where speaking from that position starts.
    static qsizetype spokenOffsetOf(const QString& spoken, int documentPosition);

    bool isEmpty() const { return spoken.isEmpty(); }
    /// The offset in spoken of an offset within the utterance.
    qsizetype spokenOffset(qsizetype utteranceOffset) const { return start + utteranceOffset; }
    /// The document position of an offset within the utterance.
    int documentPosition(qsizetype utteranceOffset) const;

private:
    QString spoken;
    qsizetype start = 0;
    // Where the last lookup ended: the CRs before scannedTo.
    mutable qsizetype scannedTo = 0;
    mutable qsizetype crsBefore = 0;
};
