#pragma once

#include <QString>
#include <QStringView>

#include "documents/Document.h"

/// Gathers a document's paragraphs into the plain text the window shows: one paragraph per
/// line, a blank line between two, whitespace inside a paragraph made single spaces, and
/// characters that only mark layout (an object's placeholder, soft hyphens) left out.
/// Headings are paragraphs that also start a chapter.
class PlainTextBuilder {
public:
    /// Where the text taken so far ends: positions count from the first take.
    explicit PlainTextBuilder(qsizetype startPosition = 0) : taken(startPosition) {}

    void addParagraph(QStringView paragraph);
    /// A paragraph that starts a chapter; an empty heading is a paragraph of nothing.
    void addHeading(QStringView heading, int level);
    /// Everything gathered since the last take, as a piece to deliver.
    DocumentPiece take();
    /// Characters gathered so far and not yet taken.
    qsizetype pendingSize() const { return piece.text.size(); }

private:
    static QString cleaned(QStringView paragraph);

    DocumentPiece piece;
    qsizetype taken = 0;
};
