#include "ui/SpeechHighlighter.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include "platform/ErrorBoundary.h"

SpeechHighlighter::SpeechHighlighter(QPlainTextEdit* textArea)
    : QObject(textArea), editor(textArea) {
    // An edit ends the highlighting: the offsets no longer match the text being spoken. The
    // document is still in the middle of its edit here, walking its cursors, so ours (and the
    // area's highlight cursors) are let go once it is done.
    connect(editor->document(), &QTextDocument::contentsChange, this,
            [this](int position, int removed, int added) {
                guarded([this, position, removed, added] {
                    if (!active || (removed == 0 && added == 0)) return;
                    if (filling && removed == 0 &&
                        position + added >= editor->document()->characterCount() - 1)
                        return;
                    active = false;
                    QMetaObject::invokeMethod(this, guarded([this] {
                                                  if (!active) end();
                                              }),
                                              Qt::QueuedConnection);
                })();
            });
    connect(editor->verticalScrollBar(), &QScrollBar::valueChanged, this, guarded([this] {
                if (!scrolling) userMovedTheView();
            }));
    connect(editor, &QPlainTextEdit::cursorPositionChanged, this,
            guarded(this, &SpeechHighlighter::userMovedTheView));
}

void SpeechHighlighter::begin(SpokenTextMap textMap) {
    // The selection is let go while reading; a jump while reading keeps the one held since
    // the reading began.
    if (QTextCursor cursor = editor->textCursor(); cursor.hasSelection()) {
        heldSelection = cursor;
        heldRevision = editor->document()->revision();
        cursor.clearSelection();
        setCursorInPlace(cursor);
    }
    map = std::move(textMap);
    active = true;
    wordRange = sentenceRange = QTextCursor();
    sentenceHeard.invalidate();
    userMoved.invalidate();
    editor->setExtraSelections({});
}

void SpeechHighlighter::end() {
    active = false;
    map = SpokenTextMap();
    wordRange = sentenceRange = QTextCursor();
    sentenceHeard.invalidate();
    editor->setExtraSelections({});
    if (heldSelection.isNull()) return;
    const QTextCursor held = std::exchange(heldSelection, QTextCursor());
    const QTextCursor now = editor->textCursor();
    if (editor->document()->revision() == heldRevision && !now.hasSelection() &&
        now.position() == held.position())
        setCursorInPlace(held);
}

void SpeechHighlighter::word(int characterPosition, int length) {
    if (!active) return;
    wordRange = rangeAt(characterPosition, length);
    show();
    keepInView();
}

void SpeechHighlighter::sentence(int characterPosition, int length) {
    if (!active) return;
    sentenceRange = rangeAt(characterPosition, length);
    sentenceHeard.start();
    // The sentence's first word comes with its own event; until then its start is the word.
    wordRange = QTextCursor();
    show();
}

int SpeechHighlighter::sentenceStart() const {
    return active && !sentenceRange.isNull() ? sentenceRange.selectionStart() : -1;
}

qint64 SpeechHighlighter::sentenceHeardMs() const {
    return sentenceHeard.isValid() ? sentenceHeard.elapsed() : 0;
}

QTextCursor SpeechHighlighter::rangeAt(int characterPosition, int length) const {
    const int last = editor->document()->characterCount() - 1;
    const int from = std::clamp(map.documentPosition(characterPosition), 0, last);
    const int to =
        std::clamp(map.documentPosition(qsizetype(characterPosition) + length), from, last);
    QTextCursor range(editor->document());
    range.setPosition(from);
    range.setPosition(to, QTextCursor::KeepAnchor);
    return range;
}

void SpeechHighlighter::show() {
    const QPalette palette = editor->palette();
    const QColor highlight = palette.color(QPalette::Highlight);
    const QColor base = palette.color(QPalette::Base);
    QList<QTextEdit::ExtraSelection> selections;
    if (!sentenceRange.isNull()) {
        // A quarter of the way from the background to the highlight: readable on light and
        // dark themes alike, and plainly weaker than the word.
        QTextEdit::ExtraSelection sentence;
        sentence.cursor = sentenceRange;
        sentence.format.setBackground(
            QColor::fromRgbF(base.redF() + (highlight.redF() - base.redF()) * 0.25f,
                             base.greenF() + (highlight.greenF() - base.greenF()) * 0.25f,
                             base.blueF() + (highlight.blueF() - base.blueF()) * 0.25f));
        selections << sentence;
    }
    if (!wordRange.isNull()) {
        QTextEdit::ExtraSelection word;
        word.cursor = wordRange;
        word.format.setBackground(highlight);
        word.format.setForeground(palette.color(QPalette::HighlightedText));
        selections << word;
    }
    editor->setExtraSelections(selections);
}

void SpeechHighlighter::keepInView() {
    if (wordRange.isNull()) return;
    if (userMoved.isValid() && userMoved.elapsed() < kUserTakesOverMs) return;
    QScrollBar* bar = editor->verticalScrollBar();
    const int height = editor->viewport()->height();
    // A third of the view below the word shows what comes next, as a reader looks ahead.
    const int lowest = height * 2 / 3;
    QTextCursor start = wordRange;
    start.setPosition(wordRange.selectionStart());
    const QRect now = editor->cursorRect(start);
    if (now.top() >= 0 && now.bottom() <= lowest) return;
    scrolling = true;
    if (now.top() < -height || now.bottom() > 2 * height) {
        // Far away (a jump): straight to the word's line, then as below.
        const QTextBlock block = start.block();
        const QTextLine line =
            block.layout()->lineForTextPosition(start.position() - block.position());
        bar->setValue(block.firstLineNumber() + (line.isValid() ? line.lineNumber() : 0));
    }
    // A line at a time, so the view moves only as far as it must.
    // In a view too short for that, the word's line stays at the top.
    for (int guard = 0; guard < 256; ++guard) {
        const QRect at = editor->cursorRect(start);
        if (at.top() < 0 && bar->value() > bar->minimum())
            bar->setValue(bar->value() - 1);
        else if (at.bottom() > lowest && at.top() >= at.height() && bar->value() < bar->maximum())
            bar->setValue(bar->value() + 1);
        else
            break;
    }
    scrolling = false;
}

void SpeechHighlighter::setCursorInPlace(const QTextCursor& cursor) {
    QScrollBar* bar = editor->verticalScrollBar();
    const int value = bar->value();
    const bool wasScrolling = std::exchange(scrolling, true);
    const QElapsedTimer moved = userMoved;
    editor->setTextCursor(cursor);
    bar->setValue(value);
    userMoved = moved;
    scrolling = wasScrolling;
}

void SpeechHighlighter::userMovedTheView() {
    if (active) userMoved.start();
}
