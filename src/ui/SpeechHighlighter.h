#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTextCursor>

#include "ui/SpokenTextMap.h"

class QPlainTextEdit;

/// Shows in a text area where its speech is: the word being heard, and its sentence more
/// lightly, in the palette's highlight colours, and keeps the word in the upper two thirds of
/// the view, so that the lines after it can be seen, scrolling no more than it must. A user who
/// scrolls or moves the cursor takes the view over for a few seconds. The area's selection,
/// painted in the same colour over the word, is let go while the text is read and given back
/// when the reading ends, unless the text or the cursor changed meanwhile.
/// Any edit of the text ends the highlighting (the speech goes on; the highlight goes when the
/// edit is done); so do the end of speech and a text that is not the area's being spoken.
class SpeechHighlighter : public QObject {
    Q_OBJECT
public:
    explicit SpeechHighlighter(QPlainTextEdit* editor);

    /// The area's text starts being spoken; events' offsets map through map.
    void begin(SpokenTextMap map);
    /// Removes the highlight; later events show nothing until the next begin().
    void end();
    bool isActive() const { return active; }
    /// While the area is filled (it is read-only then), text added at its end leaves the
    /// positions of what is spoken as they are, so it keeps the highlight.
    void setFilling(bool on) { filling = on; }

    /// A Word or Sentence event of the utterance, in its own offsets.
    void word(int characterPosition, int length);
    void sentence(int characterPosition, int length);

    /// Where the sentence heard now starts in the document, or -1; and how long it has been
    /// heard, in milliseconds.
    int sentenceStart() const;
    qint64 sentenceHeardMs() const;

    /// How long the view leaves the user alone after they scroll or move the cursor.
    static constexpr int kUserTakesOverMs = 4000;

private:
    QTextCursor rangeAt(int characterPosition, int length) const;
    void show();
    void keepInView();
    void userMovedTheView();
    /// Gives the area a cursor without moving its view or counting as the user's move.
    void setCursorInPlace(const QTextCursor& cursor);

    QPlainTextEdit* const editor;
    SpokenTextMap map;
    bool active = false;
    QTextCursor wordRange;
    QTextCursor sentenceRange;
    QElapsedTimer sentenceHeard;
    QElapsedTimer userMoved;  // invalid until the user moves the view
    bool scrolling = false;   // the view is moved by us, not the user
    bool filling = false;
    // The selection let go while reading, and the document's revision then.
    QTextCursor heldSelection;
    int heldRevision = 0;
};
