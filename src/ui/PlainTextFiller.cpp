#include "ui/PlainTextFiller.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>

#include "platform/ErrorBoundary.h"

namespace {
// About 15 ms of work per slice on the project's machines.
constexpr qsizetype sliceLength = 1 << 20;
}  // namespace

PlainTextFiller::PlainTextFiller(QPlainTextEdit* textArea, QString text, bool moreToCome,
                                 QObject* parent)
    : QObject(parent), edit(textArea), fullText(std::move(text)), moreComing(moreToCome) {}

PlainTextFiller::~PlainTextFiller() {
    restoreArea();
}

void PlainTextFiller::start() {
    wasReadOnly = edit->isReadOnly();
    restored = false;
    edit->setReadOnly(true);
    edit->clear();
    edit->document()->setUndoRedoEnabled(false);
    insertSlice();
    // The area's cursor went along with the first slice: it starts at the top, and stays
    // where the user puts it while the rest goes in after it.
    edit->moveCursor(QTextCursor::Start);
    // finished() comes from the loop, never from inside start().
    scheduleSlice();
}

void PlainTextFiller::appendText(const QString& text) {
    fullText += text;
    scheduleSlice();
}

void PlainTextFiller::endOfText() {
    moreComing = false;
    scheduleSlice();
}

void PlainTextFiller::scheduleSlice() {
    if (sliceScheduled || restored) return;
    sliceScheduled = true;
    QTimer::singleShot(0, this, guarded(this, &PlainTextFiller::fillSlice));
}

void PlainTextFiller::insertSlice() {
    qsizetype end = std::min(position + sliceLength, fullText.size());
    // Never split a CR LF pair or a surrogate pair between two slices (text appended later
    // never starts with the second half of either).
    while (end < fullText.size() &&
           (fullText.at(end - 1) == u'\r' || fullText.at(end - 1).isHighSurrogate()))
        ++end;
    if (end > position) {
        QTextCursor cursor(edit->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringView(fullText).sliced(position, end - position).toString());
        position = end;
        emit advanced();
    }
}

void PlainTextFiller::fillSlice() {
    sliceScheduled = false;
    if (!edit || restored) return;
    insertSlice();
    if (position < fullText.size()) {
        scheduleSlice();
        return;
    }
    if (moreComing) return;  // appendText() or endOfText() schedules the next
    restoreArea();
    emit finished();
}

void PlainTextFiller::restoreArea() {
    if (restored || !edit) return;
    restored = true;
    edit->document()->setUndoRedoEnabled(true);
    edit->setReadOnly(wasReadOnly);
}
