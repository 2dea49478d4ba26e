// Following the speech in the text area: offsets of the text the voice got mapped back to the
// document, where sentence jumps and Speak from Cursor land, how the view follows the word,
// and the selection while the text is read.
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>

#include "text/LineBreaks.h"
#include "ui/SentenceJumps.h"
#include "ui/SpeechHighlighter.h"
#include "ui/SpokenTextMap.h"

namespace {

/// The text as the voice gets it from the area: CR LF at each break.
QString spokenText(const QPlainTextEdit& area) {
    // The raw text keeps separators and no-break spaces that toPlainText() would replace. A break
    // is one position in the document but two characters here, CR and LF, and that difference is
    // what SpokenTextMap has to undo.
    return LineBreaks::withCrLf(area.document()->toRawText(), QChar::ParagraphSeparator,
                                QChar::LineSeparator);
}

// Takes a range in document positions, which index the raw text directly. Paragraph separators
// come back as '\n' so that the result compares with ordinary literals; a line separator stays as
// it is.
QString documentText(const QTextDocument& document, int from, int length) {
    QString raw = document.toRawText().mid(from, length);
    raw.replace(QChar::ParagraphSeparator, u'\n');
    return raw;
}

}  // namespace

// Qt Test runs a test once for each row that the function of the same name ending in _data adds.
// The rows hold texts and expected results, and the test bodies derive the offsets from them.
class TestFollowAlong : public QObject {
    Q_OBJECT

private slots:
    void offsetsMapToTheDocument_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("word");
        QTest::newRow("plain") << QStringLiteral("one two target") << QStringLiteral("target");
        // Three breaks precede the word, so it is at 18 in the spoken text and at 15 in the
        // document.
        QTest::newRow("after line breaks")
            << QStringLiteral("one\ntwo\n\nthree target") << QStringLiteral("target");
        // Strings and document positions both count UTF-16 units, so the emoji takes two on either
        // side. Only the line break shifts the word: 19 spoken, 18 in the document.
        QTest::newRow("after a surrogate pair")
            << QStringLiteral("emoji 😀 and\nthen target") << QStringLiteral("target");
        QTest::newRow("after combining marks")
            << QStringLiteral("cafe\u0301 nai\u0308ve\ntarget") << QStringLiteral("target");
        // The area takes CR LF as a single break, so the word is at position 11 in the document
        // and at 12 in the spoken text.
        QTest::newRow("after no-break spaces")
            << QStringLiteral("10\u00a0km\u00a0away\r\ntarget") << QStringLiteral("target");
        // The first letter is two UTF-16 units, so the word is 7 units long. It runs from 6 to 13
        // in the spoken text and from 4 to 11 in the document.
        QTest::newRow("a word with a surrogate pair")
            << QStringLiteral("a\nb\n𝒯arget here") << QStringLiteral("𝒯arget");
        // U+2028 breaks the line without starting a new paragraph. It too is spoken as CR LF,
        // which puts the word at 5 for the voice and at 4 in the document.
        QTest::newRow("a line break in the word's line")
            << QStringLiteral("x\u2028y target") << QStringLiteral("target");
    }
    void offsetsMapToTheDocument() {
        QFETCH(QString, text);
        QFETCH(QString, word);
        QPlainTextEdit area;
        area.setPlainText(text);
        const QString spoken = spokenText(area);
        const qsizetype at = spoken.indexOf(word);
        QVERIFY(at >= 0);

        const SpokenTextMap whole(spoken, 0);
        const int position = whole.documentPosition(at);
        QCOMPARE(documentText(*area.document(), position, int(word.size())), word);
        // No word in the rows contains a break, so its length is the same on both sides and its
        // end must map as exactly as its start.
        QCOMPARE(whole.documentPosition(at + word.size()), position + int(word.size()));
        // Back again, as Speak from the cursor finds where to start.
        QCOMPARE(SpokenTextMap::spokenOffsetOf(spoken, position), at);
        // An utterance that starts part-way through the text maps its own offsets.
        const SpokenTextMap part(spoken, 2);
        QCOMPARE(part.documentPosition(at - 2), position);
    }

    void sentenceJumpsLand_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("from");  // the sentence we are in
        QTest::addColumn<QString>("next");  // where Next lands; empty: nowhere
        QTest::addColumn<QString>("previous");
        // The sentences start at 0, 13 and 27. From 13, Next must give 27 and Previous 0.
        QTest::newRow("middle") << QStringLiteral("One is here. Two is there. Three.")
                                << QStringLiteral("Two") << QStringLiteral("Three")
                                << QStringLiteral("One");
        // Blank lines are not sentences of their own: from 13 the jumps go to 26 and 0, past the
        // empty paragraphs between.
        QTest::newRow("across blank lines")
            << QStringLiteral("First one.\n\n\nSecond one?\n\nThird!") << QStringLiteral("Second")
            << QStringLiteral("Third") << QStringLiteral("First");
        QTest::newRow("ends") << QStringLiteral("Only. Last.") << QStringLiteral("Last")
                              << QString() << QStringLiteral("Only");
        QTest::newRow("start") << QStringLiteral("Only. Last.") << QStringLiteral("Only")
                               << QStringLiteral("Last") << QString();
    }
    void sentenceJumpsLand() {
        QFETCH(QString, text);
        QFETCH(QString, from);
        QFETCH(QString, next);
        QFETCH(QString, previous);
        QTextDocument document(text);
        // Each '\n' becomes one paragraph separator, so an index into the text is also a document
        // position. The start is the first character of its sentence, so Previous must reach the
        // sentence before, not this one again.
        const int start = int(text.indexOf(from));
        const int nextAt = SentenceJumps::next(document, start);
        // An empty expectation needs its own case, because indexOf() of an empty string gives 0, a
        // real position, while the jump reports -1 when there is nowhere to go.
        QCOMPARE(nextAt, next.isEmpty() ? -1 : int(text.indexOf(next)));
        const int previousAt = SentenceJumps::previous(document, start);
        QCOMPARE(previousAt, previous.isEmpty() ? -1 : int(text.indexOf(previous)));
    }

    void startsOfWordsAndSentences_data() {
        QTest::addColumn<QString>("text");  // '|' marks the position
        QTest::addColumn<QString>("word");  // the text from the word's start
        QTest::addColumn<QString>("sentence");
        QTest::newRow("inside a word")
            << QStringLiteral("Go h|ome. Now.") << QStringLiteral("home. Now.")
            << QStringLiteral("Go home. Now.");
        QTest::newRow("at a word's start")
            << QStringLiteral("Go |home. Now.") << QStringLiteral("home. Now.")
            << QStringLiteral("Go home. Now.");
        // At 7, just behind the word, the position stays where it is instead of going back to 3:
        // the word has already been passed.
        QTest::newRow("at a word's end")
            << QStringLiteral("Go home|. Now.") << QStringLiteral(". Now.")
            << QStringLiteral("Go home. Now.");
        // The apostrophe does not split the word: from 9, on the "t", the start is 5, at the "d".
        QTest::newRow("an apostrophe in the word")
            << QStringLiteral("It's don'|t. Now.") << QStringLiteral("don't. Now.")
            << QStringLiteral("It's don't. Now.");
        QTest::newRow("a second line")
            << QStringLiteral("One.\nTw|o three.") << QStringLiteral("Two three.")
            << QStringLiteral("Two three.");
        QTest::newRow("the next sentence's start")
            << QStringLiteral("Go home. |Now.") << QStringLiteral("Now.") << QStringLiteral("Now.");
        // The space at 8 still belongs to the sentence before it, so the sentence starts at 0,
        // while the word start stays at 8.
        QTest::newRow("the space after a sentence")
            << QStringLiteral("Go home.| Now.") << QStringLiteral(" Now.")
            << QStringLiteral("Go home. Now.");
        // Position 13 is behind the last character. The word start stays there, leaving no text,
        // but the sentence start goes back to 9.
        QTest::newRow("the document's end")
            << QStringLiteral("Go home. Now.|") << QString() << QStringLiteral("Now.");
    }
    void startsOfWordsAndSentences() {
        QFETCH(QString, text);
        QFETCH(QString, word);
        QFETCH(QString, sentence);
        // Removing the mark moves only what follows it, so its index is the position to test in
        // the remaining text.
        const int at = int(text.indexOf(u'|'));
        text.remove(at, 1);
        QTextDocument document(text);
        // Comparing the rest of the text pins down the position, since each start leaves a rest of
        // a different length, and a failure shows readable text instead of two numbers.
        QCOMPARE(text.mid(SentenceJumps::startOfWord(document, at)), word);
        QCOMPARE(text.mid(SentenceJumps::startOfSentence(document, at)), sentence);
    }

    void theWordStaysInTheUpperTwoThirds() {
        QPlainTextEdit area;
        area.resize(400, 300);
        QStringList lines;
        for (int i = 0; i < 60; ++i)
            lines << QStringLiteral("Line %1 is read.").arg(i, 2, 10, QChar(u'0'));
        area.setPlainText(lines.join(u'\n'));
        area.show();
        // The checks below need real geometry: the viewport's height, the scroll bar's range and
        // the cursor rectangles are settled once the window is shown.
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        auto* highlighter = new SpeechHighlighter(&area);
        const QString spoken = LineBreaks::withCrLf(
            area.document()->toRawText(), QChar::ParagraphSeparator, QChar::LineSeparator);
        highlighter->begin(SpokenTextMap(spoken, 0));
        QScrollBar* bar = area.verticalScrollBar();
        // Multiplied before dividing, so that rounding costs less than a pixel: a viewport 298
        // high would give 198.
        const int lowest = area.viewport()->height() * 2 / 3;
        bool scrolled = false;
        for (const QString& line : std::as_const(lines)) {
            const qsizetype at = spoken.indexOf(line);
            // A cursor apart from the area's own, used just to measure where the word is, so
            // measuring neither moves the user's cursor nor scrolls the view.
            QTextCursor word(area.document());
            word.setPosition(SpokenTextMap(spoken, 0).documentPosition(at));
            const QRect before = area.cursorRect(word);
            const int valueBefore = bar->value();
            // The length 4 covers "Line", the first word of each line.
            highlighter->word(int(at), 4);
            const QRect shown = area.cursorRect(word);
            QVERIFY2(shown.top() >= 0, qPrintable(line + " is above the view"));
            // A third of the view below the word, until the end of the text is in view.
            if (bar->value() < bar->maximum())
                QVERIFY2(shown.bottom() <= lowest, qPrintable(line + " is in the lowest third"));
            // The view stays still while the word is in the upper two thirds.
            if (before.top() >= 0 && before.bottom() <= lowest) QCOMPARE(bar->value(), valueBefore);
            // Remembers that the view moved at all; if the 60 lines fitted into the area, the
            // checks in the loop would prove nothing about following.
            scrolled = scrolled || bar->value() > 0;
        }
        QVERIFY(scrolled);
        QCOMPARE(bar->value(), bar->maximum());
    }

    void theSelectionIsLetGoWhileReading_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("restored");
        QTest::newRow("nothing") << "" << true;
        // A jump calls begin() again without end() between, so the selection remembered at the
        // first begin() has to survive the second.
        QTest::newRow("a jump to another sentence") << "jump" << true;
        // The edit adds text behind the selected range and leaves the range itself untouched, but
        // the selection is still not brought back.
        QTest::newRow("the text is edited") << "edit" << false;
        QTest::newRow("the cursor is moved") << "move" << false;
    }
    void theSelectionIsLetGoWhileReading() {
        QFETCH(QString, meanwhile);
        QFETCH(bool, restored);
        QPlainTextEdit area;
        area.setPlainText(QStringLiteral("Keep this. Read these words now. And more."));
        auto* highlighter = new SpeechHighlighter(&area);
        // The text has no breaks, so here spoken offsets and document positions are equal and no
        // CR LF conversion is needed.
        const QString spoken = area.toPlainText();
        QTextCursor selection(area.document());
        selection.setPosition(11);
        // The first call set anchor and position to 11; this one moves the position alone,
        // selecting "Read these words now." from 11 to 32.
        selection.setPosition(32, QTextCursor::KeepAnchor);
        area.setTextCursor(selection);

        highlighter->begin(SpokenTextMap(spoken, 0));
        // The selection, painted over the word in the same colour, is gone; the cursor stays.
        QVERIFY(!area.textCursor().hasSelection());
        QCOMPARE(area.textCursor().position(), 32);
        highlighter->word(int(spoken.indexOf("these")), 5);
        QCOMPARE(area.extraSelections().last().cursor.selectedText(), QString("these"));
        QVERIFY(!area.textCursor().hasSelection());

        if (meanwhile == "jump") {
            // 33 is the start of "And more.", where the new utterance begins.
            highlighter->begin(SpokenTextMap(spoken, 33));
        } else if (meanwhile == "edit") {
            // Edits through a separate cursor, so the area's own cursor is not what changes in
            // this case.
            QTextCursor end(area.document());
            end.movePosition(QTextCursor::End);
            end.insertText(QStringLiteral(" Added."));
        } else if (meanwhile == "move") {
            area.moveCursor(QTextCursor::Start);
        }
        highlighter->end();
        const QTextCursor after = area.textCursor();
        QCOMPARE(after.hasSelection(), restored);
        if (restored) {
            // Anchor and position are checked separately, so a selection restored over the same
            // text but in the opposite direction would fail.
            QCOMPARE(after.anchor(), 11);
            QCOMPARE(after.position(), 32);
        }
    }
};

QTEST_MAIN(TestFollowAlong)
#include "tst_follow_along.moc"
