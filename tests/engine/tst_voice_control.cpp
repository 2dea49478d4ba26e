// Pause, resume and release of a voice object while it speaks in real time, and the events
// it reports, with the real espeak-ng engine and a memory sink.
#include <QTest>
#include <thread>

#include "VoiceTestSupport.h"
#include "support/Pitch.h"

using namespace std::chrono_literals;

namespace {

const QString longText = QStringLiteral(
    "This is a long sentence that keeps the voice busy for several seconds, so that pausing, "
    "resuming and releasing it can be watched while it is still speaking.");

/// Waits until the sink holds more than count samples; false after timeoutMs.
bool grows(const MemoryAudioSink& sink, size_t count, int timeoutMs = 2000) {
    return sink.waitForSamples(count + 1, timeoutMs);
}

// Voiced sounds almost throughout, so the pitch can be followed without gaps.
const QString voicedText = QStringLiteral(
    "Many men and women mean no harm in a long and lovely manner, and many more remain in the "
    "warm rooms all morning, while a million lonely lemmings roam along the moor");

}  // namespace

class TestVoiceControl : public QObject {
    Q_OBJECT

    /// The sample count once it has stood still for 100 ms (at most 2 s), so that a slice
    /// the output thread had already pulled is counted however busy the machine is.
    static size_t settledCount(const MemoryAudioSink& sink) {
        size_t count = sink.sampleCount();
        for (int waited = 0; waited < 2000; waited += 100) {
            std::this_thread::sleep_for(100ms);
            const size_t now = sink.sampleCount();
            if (now == count) break;
            count = now;
        }
        return count;
    }

private slots:
    void pauseStopsTheFlowAndResumeContinuesIt() {
        auto sink = std::make_shared<MemoryAudioSink>(MemoryAudioSink::Pacing::RealTime);
        Ref<ISpeechVoice> voice = makeVoice(sink);
        voice->Speak(longText, SVSFlagsAsync, nullptr);
        QCoreApplication::processEvents();
        QVERIFY(sink->waitForSamples(22050 / 5, 3000));

        voice->Pause();
        voice->Pause();                              // not counted
        const size_t atPause = settledCount(*sink);  // a slice already pulled may still land
        std::this_thread::sleep_for(300ms);
        QCOMPARE(sink->sampleCount(), atPause);
        SpeechVoiceStatus status;
        voice->get_Status(&status);
        QVERIFY(status.Paused);
        QCOMPARE(status.RunningState, SRSEIsSpeaking);

        voice->Resume();  // one Resume resumes after two Pauses
        QVERIFY(grows(*sink, atPause));
        voice->Resume();  // when not paused: nothing changes
        voice->get_Status(&status);
        QVERIFY(!status.Paused);

        // Resume continues where it stopped: nothing skipped, nothing repeated. (espeak-ng
        // adds a little noise of its own, so runs are compared by length, not sample by sample.)
        bool done = false;
        voice->WaitUntilDone(20000, &done);
        QVERIFY(done);
        const double unpaused = double(speakAll(longText).size());
        const double paused = double(sink->sampleCount());
        QVERIFY2(std::abs(paused / unpaused - 1) < 0.005,
                 qPrintable(QString::number(paused / unpaused)));
    }

    void aPitchChangeIsHeardWhileSpeaking_data() {
        QTest::addColumn<int32_t>("from");
        QTest::addColumn<int32_t>("pitch");
        QTest::addColumn<double>("factor");  // of the fundamental frequency
        QTest::newRow("up") << 50 << 100 << std::sqrt(2.0);
        QTest::newRow("down") << 50 << 0 << 1 / std::sqrt(2.0);
        // From one shifted pitch to another, across the voice's own.
        QTest::newRow("low to high") << 0 << 100 << 2.0;
    }
    void aPitchChangeIsHeardWhileSpeaking() {
        QFETCH(int32_t, from);
        QFETCH(int32_t, pitch);
        QFETCH(double, factor);
        auto sink = std::make_shared<MemoryAudioSink>(MemoryAudioSink::Pacing::RealTime);
        Ref<ISpeechVoice> voice = makeVoice(sink);
        QVERIFY(voice->set_Pitch(from).ok);
        voice->Speak(voicedText, SVSFlagsAsync, nullptr);
        QCoreApplication::processEvents();
        const size_t second = 22050;
        QVERIFY(sink->waitForSamples(second, 3000));
        QVERIFY(voice->set_Pitch(pitch).ok);
        const size_t atChange = sink->sampleCount();
        // A slice pulled before the change may land after it: 100 ms are left out.
        QVERIFY(sink->waitForSamples(atChange + second / 10 + second, 3000));
        const std::vector<int16_t> heard = sink->samples();
        const std::vector<int16_t> before(heard.begin(), heard.begin() + std::ptrdiff_t(atChange));
        const std::vector<int16_t> after(
            heard.begin() + std::ptrdiff_t(atChange + second / 10),
            heard.begin() + std::ptrdiff_t(atChange + second / 10 + second));
        const double f0Before = medianF0(before, sink->sampleRate());
        const double f0After = medianF0(after, sink->sampleRate());
        QVERIFY2(f0Before > 0 && std::abs(f0After / f0Before / factor - 1) < 0.12,
                 qPrintable(QStringLiteral("%1 Hz, then %2 Hz").arg(f0Before).arg(f0After)));

        // Out of range: refused, and the pitch stays.
        QVERIFY(!voice->set_Pitch(101).ok);
        QVERIFY(!voice->set_Pitch(-1).ok);
        int32_t now = 0;
        voice->get_Pitch(&now);
        QCOMPARE(now, pitch);
    }

    // A lowered pitch raised while speaking, at moments a quarter of sonic's resampling cycle
    // (about 0.7 s at pitch 0) apart: raised in the second half of a cycle, sonic 0.2.0 on its
    // own ends the process at the end of that cycle.
    void raisingALoweredPitchAtAnyMoment() {
        for (const double at : {1.0, 1.18, 1.36, 1.54}) {
            auto sink = std::make_shared<MemoryAudioSink>(MemoryAudioSink::Pacing::RealTime);
            Ref<ISpeechVoice> voice = makeVoice(sink);
            voice->set_Pitch(0);
            voice->Speak(voicedText, SVSFlagsAsync, nullptr);
            QCoreApplication::processEvents();
            QVERIFY(sink->waitForSamples(size_t(at * 22050), 5000));
            QVERIFY(voice->set_Pitch(100).ok);
            QVERIFY(sink->waitForSamples(size_t((at + 0.8) * 22050), 5000));
        }
    }

    void releasingStopsItAndTheNextSpeaksAtOnce() {
        auto sink = std::make_shared<MemoryAudioSink>(MemoryAudioSink::Pacing::RealTime);
        Ref<ISpeechVoice> voice = makeVoice(sink);
        voice->Speak(longText, SVSFlagsAsync, nullptr);
        QCoreApplication::processEvents();
        QVERIFY(sink->waitForSamples(22050 / 5, 3000));
        voice.reset();
        const size_t atRelease = settledCount(*sink);
        std::this_thread::sleep_for(200ms);
        QCOMPARE(sink->sampleCount(), atRelease);

        // The engine let go of the cut-off utterance: the next one is not stuck behind it.
        auto nextSink = std::make_shared<MemoryAudioSink>();
        Ref<ISpeechVoice> next = makeVoice(nextSink);
        next->Speak(QStringLiteral("Next."), SVSFlagsAsync, nullptr);
        QCoreApplication::processEvents();
        QVERIFY(nextSink->waitForSamples(1000, 1000));
    }

    void releasingWhilePausedEndsIt() {
        auto sink = std::make_shared<MemoryAudioSink>(MemoryAudioSink::Pacing::RealTime);
        Ref<ISpeechVoice> voice = makeVoice(sink);
        voice->Speak(longText, SVSFlagsAsync, nullptr);
        QCoreApplication::processEvents();
        QVERIFY(sink->waitForSamples(1000, 3000));
        voice->Pause();
        voice.reset();  // must not hang on the paused engine thread

        auto nextSink = std::make_shared<MemoryAudioSink>();
        makeVoice(nextSink)->Speak(QStringLiteral("After."), SVSFDefault, nullptr);
        QVERIFY(nextSink->sampleCount() > 1000);
    }

    void eventsCarryPositionsInTheSpokenText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QStringList>("sentences");
        QTest::newRow("plain") << QStringLiteral("Hello world. Second sentence here.")
                               << QStringList{"Hello", "world", "Second", "sentence", "here"}
                               << QStringList{"Hello world.", "Second sentence here."};
        QTest::newRow("accents") << QStringLiteral("Naïve café owners.")
                                 << QStringList{"Naïve", "café", "owners"}
                                 << QStringList{"Naïve café owners."};
        // A character outside the basic plane takes two UTF-16 units; later offsets follow.
        QTest::newRow("surrogates")
            << QStringLiteral("Go 😀 home now.") << QStringList{"Go", "😀", "home", "now"}
            << QStringList{"Go 😀 home now."};
    }
    void eventsCarryPositionsInTheSpokenText() {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QFETCH(QStringList, sentences);
        Ref<ISpeechVoice> voice = makeVoice(std::make_shared<MemoryAudioSink>());
        auto log = std::make_shared<EventLog>();
        queryInterface<IConnectionPointContainer>(voice)
            ->FindConnectionPoint(DIID_ISpeechVoiceEvents)
            ->Advise(log);
        int32_t stream = 0;
        voice->Speak(text, SVSFlagsAsync, &stream);
        bool done = false;
        voice->WaitUntilDone(5000, &done);
        QVERIFY(done);

        const auto events = log->take();
        QVERIFY(events.size() >= 2);
        QCOMPARE(events.front().dispId, int(DISPID_SVEStreamStart));
        QCOMPARE(events.back().dispId, int(DISPID_SVEStreamEnd));
        QStringList spokenWords, spokenSentences;
        qint64 lastPosition = -1;
        for (const auto& event : events) {
            QCOMPARE(event.args.at(0).toInt(), stream);
            QVERIFY(event.args.at(1).toLongLong() >= lastPosition);  // in the order heard
            lastPosition = event.args.at(1).toLongLong();
            if (event.dispId != DISPID_SVEWord && event.dispId != DISPID_SVESentenceBoundary)
                continue;
            const QString part = text.mid(event.args.at(2).toInt(), event.args.at(3).toInt());
            // espeak-ng reads an emoji as two words, the second at the blank after it.
            if (event.dispId == DISPID_SVEWord && !part.trimmed().isEmpty()) spokenWords << part;
            if (event.dispId == DISPID_SVESentenceBoundary) spokenSentences << part;
        }
        QCOMPARE(spokenWords, words);
        QCOMPARE(spokenSentences, sentences);
    }
};

QTEST_GUILESS_MAIN(TestVoiceControl)
#include "tst_voice_control.moc"
