// Following the speech in the text area: offsets of the text the voice got mapped back to the
// document, and where sentence jumps land.
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>

#include "text/LineBreaks.h"
#include "ui/SentenceJumps.h"
#include "ui/SpokenTextMap.h"

namespace {

/// The text as the voice gets it from the area: CR LF at each break.
QString spokenText(const QPlainTextEdit& area) {
    return LineBreaks::withCrLf(area.document()->toRawText(), QChar::ParagraphSeparator,
                                QChar::LineSeparator);
}

QString documentText(const QTextDocument& document, int from, int length) {
    QString raw = document.toRawText().mid(from, length);
    raw.replace(QChar::ParagraphSeparator, u'\n');
    return raw;
}

}  // namespace

class TestFollowAlong : public QObject {
    Q_OBJECT

private slots:
    void offsetsMapToTheDocument_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("word");
        QTest::newRow("plain") << QStringLiteral("one two target") << QStringLiteral("target");
        QTest::newRow("after line breaks")
            << QStringLiteral("one\ntwo\n\nthree target") << QStringLiteral("target");
        QTest::newRow("after a surrogate pair")
            << QStringLiteral("emoji 😀 and\nthen target") << QStringLiteral("target");
        QTest::newRow("after combining marks")
            << QStringLiteral("cafe\u0301 nai\u0308ve\ntarget") << QStringLiteral("target");
        QTest::newRow("after no-break spaces")
            << QStringLiteral("10\u00a0km\u00a0away\r\ntarget") << QStringLiteral("target");
        QTest::newRow("a word with a surrogate pair")
            << QStringLiteral("a\nb\n𝒯arget here") << QStringLiteral("𝒯arget");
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
        QTest::newRow("middle") << QStringLiteral("One is here. Two is there. Three.")
                                << QStringLiteral("Two") << QStringLiteral("Three")
                                << QStringLiteral("One");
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
        const int start = int(text.indexOf(from));
        const int nextAt = SentenceJumps::next(document, start);
        QCOMPARE(nextAt, next.isEmpty() ? -1 : int(text.indexOf(next)));
        const int previousAt = SentenceJumps::previous(document, start);
        QCOMPARE(previousAt, previous.isEmpty() ? -1 : int(text.indexOf(previous)));
    }
};

QTEST_MAIN(TestFollowAlong)
#include "tst_follow_along.moc"
