/*
 * Offers words for the text being typed in a QLineEdit or a QPlainTextEdit and types the one
 * taken. A row serves one control, so either line or memo is set and the methods branch on that.
 * textBeforeCursor gives the text to predict from, showSuggestions fills the buttons, and a button
 * or key calls take, which replaces the partial word and records the cursor position in
 * spaceTakenBackAt. The event filter on the control compares that position at a later key press to
 * decide whether a punctuation mark swallows the space.
 */
#include "ui/SuggestionRow.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

#include "platform/ErrorBoundary.h"
#include "prediction/WordText.h"

namespace {
// More than WordText::cursorAt reads, so it knows the text before is cut.
constexpr int kContextChars = 600;
}  // namespace

SuggestionRow::SuggestionRow(QWidget* parent) : QFrame(parent) {
    setFocusPolicy(Qt::NoFocus);
}

SuggestionRow::SuggestionRow(QPlainTextEdit* target, QWidget* parent) : SuggestionRow(parent) {
    // Set before build, which looks at memo to choose whose textChanged to connect.
    memo = target;
    build(target);
}

SuggestionRow::SuggestionRow(QLineEdit* target, QWidget* parent) : SuggestionRow(parent) {
    line = target;
    build(target);
}

void SuggestionRow::build(QWidget* target) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < kCount; ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("Suggestion%1").arg(i + 1));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setCursor(Qt::PointingHandCursor);
        button->setEnabled(false);
        connect(button, &QToolButton::clicked, this, guarded([this, i] { take(i); }));
        row->addWidget(button);
        wordButtons.push_back(button);
        // The keys work only while the control has the focus: the other control's row has
        // the same keys, and Ctrl+1 … Ctrl+9 speak phrases.
        auto* key = new QAction(this);
        // The digit keys have consecutive codes: i = 0 gives Alt+1, i = 4 gives Alt+5.
        key->setShortcut(QKeySequence(Qt::ALT | Qt::Key(Qt::Key_1 + i)));
        key->setShortcutContext(Qt::WidgetShortcut);
        connect(key, &QAction::triggered, this, guarded([this, i] { take(i); }));
        target->addAction(key);
        keys.push_back(key);
    }
    row->addStretch(1);
    setFixedHeight(wordButtons.front()->sizeHint().height());
    target->installEventFilter(this);
    // Any other change keeps its space.
    if (memo)
        connect(memo, &QPlainTextEdit::textChanged, this,
                guarded([this] { spaceTakenBackAt = -1; }));
    else
        connect(line, &QLineEdit::textChanged, this, guarded([this] { spaceTakenBackAt = -1; }));
}

bool SuggestionRow::replacesSpace(QChar c) {
    return QStringView(u".,;:!?)\u2026").contains(c);
}

// Returns false on every path, so the control still gets the key; the one effect is to delete the
// space first.
bool SuggestionRow::eventFilter(QObject* /*watched*/, QEvent* event) {
    if (event->type() != QEvent::KeyPress || spaceTakenBackAt < 0) return false;
    const QString text = static_cast<QKeyEvent*>(event)->text();
    if (text.size() != 1 || !replacesSpace(text[0])) return false;
    const int position = line ? line->cursorPosition() : memo->textCursor().position();
    const bool selection = line ? line->hasSelectedText() : memo->textCursor().hasSelection();
    // With a selection, backspace would delete the selected text instead of the space; with the
    // cursor elsewhere, it would delete some other character.
    if (position != spaceTakenBackAt || selection) return false;
    // The key goes on to the control, which types the mark where the space was.
    if (line) {
        // Deleting fires textChanged, which sets spaceTakenBackAt to -1, so a second mark deletes
        // nothing more.
        line->backspace();
    } else {
        QTextCursor cursor = memo->textCursor();
        cursor.deletePreviousChar();
        memo->setTextCursor(cursor);
    }
    return false;
}

QWidget* SuggestionRow::target() const {
    return memo ? static_cast<QWidget*>(memo) : line;
}

QString SuggestionRow::textBeforeCursor() const {
    if (line) {
        const int position = line->cursorPosition();
        // With the cursor at 1000 this starts at 400; at 50 it starts at 0 and the whole text
        // before the cursor is returned.
        const int from = std::max(0, position - kContextChars);
        return line->text().mid(from, position - from);
    }
    const int position = memo->textCursor().position();
    QTextCursor before(memo->document());
    before.setPosition(std::max(0, position - kContextChars));
    before.setPosition(position, QTextCursor::KeepAnchor);
    QString text = before.selectedText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

void SuggestionRow::showSuggestions(const QStringList& words) {
    shown = words.mid(0, kCount);
    for (int i = 0; i < kCount; ++i) {
        const bool used = i < shown.size();
        QString caption = used ? QStringLiteral("%1 %2").arg(i + 1).arg(shown[i]) : QString();
        caption.replace(u'&', QStringLiteral("&&"));  // a word's '&' is no mnemonic
        wordButtons[size_t(i)]->setText(caption);
        wordButtons[size_t(i)]->setEnabled(used);
    }
    emit suggestionsShown();
}

void SuggestionRow::setKeysEnabled(bool on) {
    for (QAction* key : keys) key->setEnabled(on);
}

void SuggestionRow::take(int index) {
    // The keys stay enabled when fewer words are shown, so an index past the list does arrive
    // here.
    if (index < 0 || index >= shown.size()) return;
    const QString word = shown[index] + u' ';
    const qsizetype partial = WordText::cursorAt(textBeforeCursor()).partial.size();
    if (line) {
        // One insert replaces the selection: the control undoes both as one step.
        const int position = line->cursorPosition();
        line->setSelection(position - int(partial), int(partial));
        line->insert(word);
        // Recorded after the insert, whose textChanged resets it to -1. If "hel" is the partial
        // word and the cursor is at 3, taking "hello" selects 0 to 3, inserts six characters and
        // records 6; a "." typed there first removes the space, giving "hello.".
        spaceTakenBackAt = line->cursorPosition();
    } else {
        QTextCursor cursor = memo->textCursor();
        // This keeps the selected text and puts the anchor at the cursor, so the move below
        // selects just the partial word.
        cursor.clearSelection();
        cursor.beginEditBlock();
        cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, int(partial));
        cursor.insertText(word);
        cursor.endEditBlock();
        memo->setTextCursor(cursor);
        spaceTakenBackAt = cursor.position();
    }
}
