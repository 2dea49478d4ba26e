// How long texts are cut into chunks for espeak-ng, and how its positions map back.
#include <QTest>

#include "engine/TextChunks.h"

// Walks texts with the two cutting functions and compares the pieces with tables, then checks
// single results of the position and sentence helpers. Both walks use the returned end as the next
// start, so no line break or blank is lost between pieces. Offsets and lengths are in UTF-16
// units, hence the emoji, which take two.
class TestTextChunks : public QObject {
    Q_OBJECT

private slots:
    void chunkEnds_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QStringList>("chunks");
        QTest::newRow("short text is one chunk")
            << QStringLiteral("One. Two.") << 100 << QStringList{"One. Two."};
        // Cut although far below the limit: the blank line ends the chunk and stays with it, while
        // the single line break later on does not cut.
        QTest::newRow("paragraphs")
            << QStringLiteral("First.\r\n\r\nSecond line\nstill second.") << 100
            << QStringList{"First.\r\n\r\n", "Second line\nstill second."};
        // Twelve units reach "Aaa bbb. Ccc", but the cut goes back to 9, behind the sentence and
        // its blank. The next twelve hold no sentence end, so a blank decides.
        QTest::newRow("long run cut after a sentence")
            << QStringLiteral("Aaa bbb. Ccc ddd eee fff.") << 12
            << QStringList{"Aaa bbb. ", "Ccc ddd eee ", "fff."};
        QTest::newRow("no blank: hard cut")
            << QStringLiteral("abcdefghij") << 4 << QStringList{"abcd", "efgh", "ij"};
        // A cut at 4 would split the emoji, so the first chunk stops at 3.
        QTest::newRow("surrogate pair kept whole")
            << QStringLiteral("abc😀def") << 4 << QStringList{"abc", "😀de", "f"};
    }
    void chunkEnds() {
        QFETCH(QString, text);
        QFETCH(int, maxLength);
        QFETCH(QStringList, chunks);
        QStringList cut;
        for (qsizetype from = 0; from < text.size();) {
            const qsizetype end = nextChunkEnd(text, from, maxLength);
            // An end that did not advance would keep this loop running for ever.
            QVERIFY(end > from);
            cut << text.mid(from, end - from);
            from = end;
        }
        QCOMPARE(cut, chunks);
    }

    // The paragraphs whose language is found one by one: lines, but a hard-wrapped paragraph
    // (a line that stops mid-sentence with more text after it) goes on.
    void paragraphEnds_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("paragraphs");
        QTest::newRow("a line each") << QStringLiteral("One line.\nAnother one.\n")
                                     << QStringList{"One line.\n", "Another one.\n"};
        QTest::newRow("CR LF, blank lines")
            << QStringLiteral("First.\r\n\r\nSecond") << QStringList{"First.\r\n\r\n", "Second"};
        QTest::newRow("hard-wrapped")
            << QStringLiteral("A sentence that goes\non here.\nNext one.")
            << QStringList{"A sentence that goes\non here.\n", "Next one."};
        QTest::newRow("wrapped up to a blank line")
            << QStringLiteral("No stop here\n\nNew paragraph")
            << QStringList{"No stop here\n\n", "New paragraph"};
        // A colon ends a paragraph's line, and so does a full stop followed by a closing quote.
        QTest::newRow("heading with a colon, quoted end")
            << QStringLiteral("Ingredients:\n\"Done.\"\nEnd")
            << QStringList{"Ingredients:\n", "\"Done.\"\n", "End"};
    }
    void paragraphEnds() {
        QFETCH(QString, text);
        QFETCH(QStringList, paragraphs);
        QStringList cut;
        for (qsizetype from = 0; from < text.size();) {
            const qsizetype end = paragraphEnd(text, from);
            QVERIFY(end > from);
            cut << text.mid(from, end - from);
            from = end;
        }
        QCOMPARE(cut, paragraphs);
    }

    void positionsMapToUtf16Offsets() {
        const QString text = QStringLiteral("xx😀 a 😀b");
        // The chunk's start, 2, is passed along so that results are offsets in the whole text.
        // Positions count characters from 1: the fifth is the second emoji, at 2 + 5 = 7.
        const ChunkPositions positions(QStringView(text).mid(2), 2);
        QCOMPARE(positions.offsetOf(1), 2);  // the first emoji
        QCOMPARE(positions.offsetOf(2), 4);  // the blank after it
        QCOMPARE(positions.offsetOf(5), 7);  // the second emoji
        QCOMPARE(positions.offsetOf(6), 9);  // "b"
        // A position past the last character gives the end of the text.
        QCOMPARE(positions.offsetOf(99), text.size());
    }

    void sentenceLengths() {
        const QString text = QStringLiteral("Hi there! \"Quoted.\" Last one ");
        QCOMPARE(sentenceLength(text, 0, text.size()), 9);
        QCOMPARE(sentenceLength(text, 10, text.size()), 9);
        // The blank at the end is not counted: 8 of the 9 units left.
        QCOMPARE(sentenceLength(text, 20, text.size()), 8);
    }
};

QTEST_GUILESS_MAIN(TestTextChunks)
#include "tst_text_chunks.moc"
