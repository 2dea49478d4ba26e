#include "ui/PlainTextFiller.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>

#include "platform/ErrorBoundary.h"

namespace {
// About 15 ms of work per slice on the project's machines.
constexpr qsizetype sliceLength = 1 << 20;
}  // namespace

PlainTextFiller::PlainTextFiller(QPlainTextEdit* textArea, QString text, QObject* parent)
    : QObject(parent), edit(textArea), fullText(std::move(text)) {}

PlainTextFiller::~PlainTextFiller() {
    restoreArea();
}

void PlainTextFiller::start() {
    wasReadOnly = edit->isReadOnly();
    restored = false;
    edit->setReadOnly(true);
    edit->clear();
    edit->document()->setUndoRedoEnabled(false);
    fillSlice();
}

void PlainTextFiller::fillSlice() {
    if (!edit) return;
    qsizetype end = std::min(position + sliceLength, fullText.size());
    // Never split a CR LF pair or a surrogate pair between two slices.
    while (end < fullText.size() &&
           (fullText.at(end - 1) == u'\r' || fullText.at(end - 1).isHighSurrogate()))
        ++end;
    QTextCursor cursor(edit->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringView(fullText).sliced(position, end - position).toString());
    position = end;
    if (position < fullText.size()) {
        QTimer::singleShot(0, this, guarded(this, &PlainTextFiller::fillSlice));
        return;
    }
    restoreArea();
    edit->moveCursor(QTextCursor::Start);
    emit finished();
}

void PlainTextFiller::restoreArea() {
    if (restored || !edit) return;
    restored = true;
    edit->document()->setUndoRedoEnabled(true);
    edit->setReadOnly(wasReadOnly);
}
