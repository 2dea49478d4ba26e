// What a key finishes while typing: a letter, the word before it, or the sentence before it.
#include <QTest>

#include "text/TypingEcho.h"

// The mode column travels through Qt's meta-type system, so the type is declared to it before
// addColumn and QFETCH use it.
Q_DECLARE_METATYPE(EchoMode)

class TestTypingEcho : public QObject {
    Q_OBJECT

private slots:
    // A row gives the text in front of the cursor, the text of the key just pressed, which is not
    // yet part of before, and what is to be spoken. An empty said means silence.
    void finished_data() {
        QTest::addColumn<EchoMode>("mode");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said");
        using M = EchoMode;
        QTest::newRow("off") << M::Off << "Hello"
                             << " "
                             << "";
        QTest::newRow("letter") << M::Letters << "Hell"
                                << "o"
                                << "o";
        QTest::newRow("digit") << M::Letters << ""
                               << "7"
                               << "7";
        QTest::newRow("sign") << M::Letters << "a"
                              << "?"
                              << "?";
        QTest::newRow("blank says no letter") << M::Letters << "a"
                                              << " "
                                              << "";
        // Keys such as arrows or Shift carry no text; the "a" already typed must not be spoken
        // again for them.
        QTest::newRow("a key without text") << M::Letters << "a"
                                            << ""
                                            << "";
        QTest::newRow("space ends a word") << M::Words << "Say hello"
                                           << " "
                                           << "hello";
        QTest::newRow("comma ends a word") << M::Words << "hello"
                                           << ","
                                           << "hello";
        QTest::newRow("Enter ends a word") << M::Words << "hello"
                                           << "\n"
                                           << "hello";
        QTest::newRow("a letter ends nothing") << M::Words << "hell"
                                               << "o"
                                               << "";
        // The apostrophe may go on to "don't", so at this point the word is not over; the next row
        // shows it spoken whole at the blank.
        QTest::newRow("apostrophe is inside") << M::Words << "don"
                                              << "'"
                                              << "";
        QTest::newRow("with apostrophe") << M::Words << "don't"
                                         << " "
                                         << "don't";
        // The closing quote ends the word. The opening quote is dropped from it, while the hyphen
        // between letters stays.
        QTest::newRow("quotes around") << M::Words << "\"well-known"
                                       << "\""
                                       << "well-known";
        // The first blank already ended "hello". Nothing stands between the two blanks, so the
        // word is not said twice.
        QTest::newRow("a second blank") << M::Words << "hello "
                                        << " "
                                        << "";
        // The dashes hold no letter or digit, so there is no word to say although a blank follows.
        QTest::newRow("only punctuation") << M::Words << "--"
                                          << " "
                                          << "";
        QTest::newRow("umlauts") << M::Words << "Grüße"
                                 << "!"
                                 << "Grüße";
        // The sentence reaches back to the end of the one before it, so "Yes." is left out, and
        // the full stop just typed is included.
        QTest::newRow("full stop ends a sentence") << M::Sentences << "Yes. I am here"
                                                   << "."
                                                   << "I am here.";
        QTest::newRow("question") << M::Sentences << "Why"
                                  << "?"
                                  << "Why?";
        // Unlike a full stop, the line break that ends the sentence is not part of what is said.
        QTest::newRow("Enter ends a sentence") << M::Sentences << "a line"
                                               << "\n"
                                               << "a line";
        // The first dot already finished "Wait."; a second one has no new sentence before it.
        QTest::newRow("an ellipsis says it once") << M::Sentences << "Wait."
                                                  << "."
                                                  << "";
        // The dot in 3.5 has a digit right after it and is no boundary. Taking it for one would
        // cut the result to "5 euros."
        QTest::newRow("a number's point ends nothing before it")
            << M::Sentences << "It costs 3.5 euros"
            << "."
            << "It costs 3.5 euros.";
        QTest::newRow("a space ends no sentence") << M::Sentences << "Hi"
                                                  << " "
                                                  << "";
    }
    void finished() {
        QFETCH(EchoMode, mode);
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, said);
        QCOMPARE(TypingEcho::finished(before, typed, mode), said);
    }
};

QTEST_GUILESS_MAIN(TestTypingEcho)
#include "tst_typing_echo.moc"
