#pragma once

#include <QFrame>
#include <QString>
#include <QStringList>
#include <vector>

class QAction;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

/// Up to five suggested words under a text control, as flat buttons captioned "1 word"; a click
/// or Alt+1 … Alt+5 in the control puts the word with a space after it in place of the word
/// being typed, as one step of the control's undo. A punctuation mark typed right after takes
/// the place of that space ("word." rather than "word ."). Neither the row nor its buttons
/// ever take the focus: typing stays in the control.
class SuggestionRow : public QFrame {
    Q_OBJECT
public:
    static constexpr int kCount = 5;

    SuggestionRow(QPlainTextEdit* target, QWidget* parent);
    SuggestionRow(QLineEdit* target, QWidget* parent);

    QWidget* target() const;
    /// The text before the control's cursor, its last few hundred characters at most, lines
    /// separated by '\n'.
    QString textBeforeCursor() const;

    /// Shows these words (the first kCount); none empties the row.
    void showSuggestions(const QStringList& words);
    QStringList suggestions() const { return shown; }
    /// Puts suggestion index (0 is the first) in place of the word being typed; nothing when
    /// there is no such suggestion.
    void take(int index);
    /// Alt+1 … Alt+5 take suggestions (a key without one does nothing) or, off, are the
    /// control's own.
    void setKeysEnabled(bool on);

    /// Whether c typed right after a word taken takes the place of its space.
    static bool replacesSpace(QChar c);

    /// The buttons, first to last, and their actions (Alt+1 …), for tests.
    const std::vector<QToolButton*>& buttons() const { return wordButtons; }

signals:
    /// New suggestions are shown (also none).
    void suggestionsShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit SuggestionRow(QWidget* parent);
    void build(QWidget* target);

    QPlainTextEdit* memo = nullptr;
    QLineEdit* line = nullptr;
    std::vector<QToolButton*> wordButtons;
    std::vector<QAction*> keys;
    QStringList shown;
    // The space the last word taken brought, while it is the last change and the cursor is
    // right after it: the text's length with it.
    int spaceTakenBackAt = -1;
};
