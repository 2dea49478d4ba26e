// The pronunciation dictionary in the voice object: the text espeak-ng is given for each kind
// of entry, and the word events of a real voice mapped back to the text as written.
#include <espeak-ng/speak_lib.h>

#include <QtTest>

#include "VoiceTestSupport.h"
#include "engine/TextChunks.h"
#include "text/PronunciationMatcher.h"

namespace {

Ref<ISpeechObjectToken> token(const QString& id) {
    return std::make_shared<SpObjectToken>(id, QString());
}

// Moves the entries into an immutable matcher with shared ownership, so the same helper serves
// both prepareChunk, which takes a plain pointer, and the shared runtime's replace().
std::shared_ptr<const PronunciationMatcher> dictionary(QList<PronunciationEntry> entries) {
    return std::make_shared<const PronunciationMatcher>(std::move(entries));
}

/// The words a voice reported for text, as the written text they mark.
QStringList spokenWords(const QString& text, const QString& voiceId, bool detect) {
    // The dictionary in the shared runtime has to be in place before this point, as the voice made
    // here speaks with whatever is installed there.
    auto sink = std::make_shared<MemoryAudioSink>();
    Ref<ISpeechVoice> voice = makeVoice(sink);
    auto log = std::make_shared<EventLog>();
    queryInterface<IConnectionPointContainer>(voice)
        ->FindConnectionPoint(DIID_ISpeechVoiceEvents)
        ->Advise(log);
    voice->putref_Voice(token(voiceId));
    voice->set_LanguageDetection(detect);
    // A refused Speak comes back as a word list that matches no expectation, so the caller's
    // comparison fails visibly instead of seeing an empty list.
    if (!voice->Speak(text, SVSFDefault, nullptr).ok) return {QStringLiteral("failed")};
    QStringList words;
    // Speak was synchronous, so the log is read without waiting. Arguments 2 and 3 of a word event
    // are start and length in the written text: for "See NYC now." an event with 4 and 3 gives
    // "NYC".
    for (const EventLog::Event& event : log->take())
        if (event.dispId == DISPID_SVEWord)
            words << text.mid(event.args.value(2).toInt(), event.args.value(3).toInt());
    return words;
}

}  // namespace

// The tests work at two levels. The first calls prepareChunk directly and checks the bytes and
// flags meant for espeak-ng; the others install a dictionary in the shared runtime, let a real
// voice speak and compare the words its events mark.
class TestVoicePronunciations : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this after each data row, even a failed one. The dictionary belongs to the
    // runtime that the tests share, so entries left behind would change what the next voice says.
    void cleanup() { testSpeechRuntime().pronunciations()->replace(nullptr); }

    void textGivenToTheEngine_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("utf8");
        QTest::addColumn<bool>("phonemes");
        QTest::newRow("no entry applies") << "Plain words."
                                          << "Plain words." << false;
        // The entry is "Dr." with its full stop, so that stop disappears with it, while the one
        // after "Who" belongs to the text and stays.
        QTest::newRow("plain") << "Ask Dr. Who."
                               << "Ask Doctor Who." << false;
        // A phoneme block is set between spaces of its own: "Say " keeps its space and the block
        // adds one on each side, hence two spaces before it and one before the full stop.
        QTest::newRow("phonemes") << "Say Xyz."
                                  << "Say  [[h@'loU]] ." << true;
        // The text's own brackets are never phonemes: without a phoneme entry they go as
        // they are, with one, no "[[" of the text is left.
        QTest::newRow("text's brackets") << "[[h@'loU]] Dr."
                                         << "[[h@'loU]] Doctor" << false;
        // Each opening bracket of the text gets a space after it, so "[[" becomes "[ [ ", while
        // "]]" is left alone. The two spaces before the last block are the text's own and the
        // block's padding.
        QTest::newRow("text's brackets with phonemes") << "[[h@'loU]] Xyz"
                                                       << "[ [ h@'loU]]  [[h@'loU]] " << true;
    }
    void textGivenToTheEngine() {
        QFETCH(QString, text);
        QFETCH(QString, utf8);
        QFETCH(bool, phonemes);
        // A replacement written in "[[ ]]" marks a phoneme entry; the other is plain text. Neither
        // names a language, so both apply under the "en-gb" passed below.
        const auto matcher = dictionary({{QStringLiteral("Dr."), QStringLiteral("Doctor")},
                                         {QStringLiteral("Xyz"), QStringLiteral("[[h@'loU]]")}});
        const PreparedChunk chunk =
            prepareChunk(text, 0, text.size(), matcher.get(), QStringLiteral("en-gb"));
        QCOMPARE(QString::fromUtf8(chunk.utf8), utf8);
        // The phoneme flag covers the whole chunk, so it may be set just when a phoneme entry was
        // used; otherwise brackets in the text would be taken for phonemes too.
        QCOMPARE(bool(chunk.flags & espeakPHONEMES), phonemes);
        QVERIFY(chunk.flags & espeakCHARS_UTF8);
        // Without a dictionary the text goes as it is, never as phonemes.
        const PreparedChunk bare = prepareChunk(text, 0, text.size(), nullptr, QString());
        QCOMPARE(QString::fromUtf8(bare.utf8), text);
        QVERIFY(!(bare.flags & espeakPHONEMES));
    }

    void wordsAreHighlightedWhereTheyAreWritten_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        // The expected word is the written "Dr.", full stop included, because the mark covers the
        // entry's whole written form and not the spoken "Doctor".
        QTest::newRow("replacement") << "Ask Dr. Smith." << QStringList{"Ask", "Dr.", "Smith"};
        // Each word said for "NYC" marks all of it.
        QTest::newRow("words inside a replacement")
            << "See NYC now." << QStringList{"See", "NYC", "NYC", "NYC", "now"};
        QTest::newRow("phonemes") << "Xyz is here." << QStringList{"Xyz", "is", "here"};
        // Both characters of the line break count in the positions: "One." takes 0 to 3, the break
        // 4 and 5, so "Dr." has to be reported at 6.
        QTest::newRow("after a line break")
            << "One.\r\nDr. Two." << QStringList{"One", "Dr.", "Two"};
    }
    void wordsAreHighlightedWhereTheyAreWritten() {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        // Replacements change the text's length, so positions espeak-ng reports in "Ask Doctor
        // Smith." do not fit the written text until they are mapped back.
        testSpeechRuntime().pronunciations()->replace(
            dictionary({{QStringLiteral("Dr."), QStringLiteral("Doctor")},
                        {QStringLiteral("NYC"), QStringLiteral("New York City")},
                        {QStringLiteral("Xyz"), QStringLiteral("[[h@'loU]]")}}));
        QCOMPARE(spokenWords(text, QStringLiteral("gmw/en"), false), words);
    }

    void entriesOfALanguageFollowTheParagraphsLanguage_data() {
        QTest::addColumn<bool>("detect");
        QTest::addColumn<int>("englishBerlins");
        QTest::addColumn<int>("germanBerlins");
        // "Berlin" said three times only where the voice speaks German.
        QTest::newRow("detected") << true << 1 << 3;
        // Without detection the English voice reads the German paragraph as well, so the entry for
        // "de" applies nowhere and each written "Berlin" is reported once.
        QTest::newRow("the voice's language") << false << 1 << 1;
    }
    void entriesOfALanguageFollowTheParagraphsLanguage() {
        QFETCH(bool, detect);
        QFETCH(int, englishBerlins);
        QFETCH(int, germanBerlins);
        // The third field limits the entry to German. Its replacement repeats the word, so the
        // number of word events shows whether the entry was used.
        testSpeechRuntime().pronunciations()->replace(
            dictionary({{QStringLiteral("Berlin"), QStringLiteral("Berlin Berlin Berlin"),
                         QStringLiteral("de")}}));
        const QString english = QStringLiteral(
            "Last summer we travelled by train to Berlin and walked along the river every "
            "morning.");
        const QString german = QStringLiteral(
            "Am Nachmittag sind wir mit dem Zug nach Berlin gefahren und haben Kuchen gegessen.");
        const QStringList words =
            spokenWords(english + u'\n' + german + u'\n', QStringLiteral("gmw/en"), detect);
        // "Am" opens the German paragraph and does not occur as a word in the English one, so its
        // index splits the list. The check for more than 0 rejects both a missing word (-1) and a
        // list without English words before it.
        const qsizetype firstGerman = words.indexOf(QStringLiteral("Am"));
        QVERIFY(firstGerman > 0);
        QCOMPARE(words.mid(0, firstGerman).count(QStringLiteral("Berlin")), englishBerlins);
        // All three spoken words mark the single written "Berlin", so it is counted three times
        // here when the entry applies.
        QCOMPARE(words.mid(firstGerman).count(QStringLiteral("Berlin")), germanBerlins);
    }
};

QTEST_GUILESS_MAIN(TestVoicePronunciations)
#include "tst_voice_pronunciations.moc"
