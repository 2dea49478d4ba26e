// The voice object with the real espeak-ng engine and a memory sink: what it produces,
// how rate and volume shape it, and that values set right after Speak apply from the start.
#include <QTest>
#include <thread>

#include "VoiceTestSupport.h"

using namespace std::chrono_literals;

// Most tests record an utterance with speakAll, whose optional arguments are rate and volume, and
// judge it by sample count and loudness. The tests about timing, order and property values build
// their own voice, because they need to act between Speak and the end of the speech.
class TestVoiceSynthesis : public QObject {
    Q_OBJECT

private slots:
    void speechProducesSamplesWithoutLeadingSilence() {
        const std::vector<int16_t> samples = speakAll(QStringLiteral("Hello world."));
        // At 22050 samples a second this asks for more than 5512 samples. It also ends the test on
        // an empty recording before front() is called below.
        QVERIFY2(samples.size() > 22050 / 4, "less than a quarter second of speech");
        QVERIFY(rms(samples) > 500);
        // espeak-ng's lead-in silence is not played: sound starts with the first sample.
        QVERIFY2(std::abs(samples.front()) > 64, "leading silence was not trimmed");
    }

    void markupIsReadAsText_data() {
        QTest::addColumn<QString>("text");
        // Read as markup, a lone tag would leave nothing to say, so hearing more than a tenth of a
        // second shows that its characters were spoken.
        QTest::newRow("tag") << QStringLiteral("<b>");
        QTest::newRow("ssml speak") << QStringLiteral("<speak>yes</speak>");
        QTest::newRow("phoneme brackets") << QStringLiteral("[[h@l'oU]]");
    }
    void markupIsReadAsText() {
        QFETCH(QString, text);
        const std::vector<int16_t> samples = speakAll(text);
        QVERIFY2(samples.size() > 22050 / 10, "markup was not spoken");
    }

    void silentTextGivesNoSamples() {
        QCOMPARE(speakAll(QStringLiteral(" ")).size(), size_t(0));
        QCOMPARE(speakAll(QString()).size(), size_t(0));
    }

    void volumeScalesAmplitude() {
        const QString text = QStringLiteral("The quick brown fox.");
        const double full = rms(speakAll(text, 0, 100));
        const double half = rms(speakAll(text, 0, 50));
        QVERIFY(full > 500);
        // Volume acts linearly on the samples: 50 must give between 0.47 and 0.53 of the loudness
        // at 100.
        QVERIFY2(std::abs(half / full - 0.5) < 0.03, qPrintable(QString::number(half / full)));
        const std::vector<int16_t> muted = speakAll(text, 0, 0);
        // Volume 0 still plays the utterance, as samples that are all zero; it does not skip it.
        QVERIFY(!muted.empty());
        QCOMPARE(rms(muted), 0.0);
    }

    void rateTenIsAboutANinthOfRateMinusTen() {
        const QString text = QStringLiteral("This sentence is spoken at two speeds.");
        // Lengths become doubles before dividing, since a shorter length over a longer one would
        // be 0 in whole numbers.
        const double slow = double(speakAll(text, -10).size());
        const double normal = double(speakAll(text, 0).size());
        const double fast = double(speakAll(text, 10).size());
        const double ratio = fast / slow;
        // Ten steps change the speed about threefold in either direction: speech of 3 s at rate 0
        // takes about 9 s at -10 and 1 s at 10. Fast over slow is then 1/9, or 0.111, inside the
        // limits here.
        QVERIFY2(ratio > 0.10 && ratio < 0.125, qPrintable(QString::number(ratio)));
        QVERIFY2(std::abs(fast / normal - 1 / 3.0) < 0.03,
                 qPrintable(QString::number(fast / normal)));
    }

    void freshObjectDefaultsAndRangeErrors() {
        Ref<ISpeechVoice> voice = makeVoice(std::make_shared<MemoryAudioSink>());
        // Starting from -1, which is neither default, shows that the getters really write their
        // results.
        int32_t rate = -1, volume = -1;
        voice->get_Rate(&rate);
        voice->get_Volume(&volume);
        QCOMPARE(rate, 0);
        QCOMPARE(volume, 100);

        QVERIFY(voice->set_Rate(-10).ok && voice->set_Rate(10).ok);
        QVERIFY(voice->set_Volume(0).ok && voice->set_Volume(100).ok);
        const CallStatus badRate = voice->set_Rate(11);
        QVERIFY(!badRate.ok);
        QVERIFY(badRate.errorText.contains(QStringLiteral("-10 and 10")));
        QVERIFY(!voice->set_Rate(-11).ok);
        const CallStatus badVolume = voice->set_Volume(101);
        QVERIFY(!badVolume.ok);
        QVERIFY(badVolume.errorText.contains(QStringLiteral("0 and 100")));
        QVERIFY(!voice->set_Volume(-1).ok);
        // The refused values must leave no trace: what remains is 10 and 100, the last ones
        // accepted, neither clamped anew nor reset to the defaults.
        voice->get_Rate(&rate);
        voice->get_Volume(&volume);
        QCOMPARE(rate, 10);
        QCOMPARE(volume, 100);
    }

    void valuesSetRightAfterSpeakApplyFromTheFirstSample() {
        const QString text = QStringLiteral("Set right after speaking.");
        // The reference is spoken at rate 10 from the beginning, so a match in length means that
        // no part of the utterance below kept rate 0.
        const size_t fastLength = speakAll(text, 10).size();

        auto sink = std::make_shared<MemoryAudioSink>();
        Ref<ISpeechVoice> voice = makeVoice(sink);
        QVERIFY(voice->Speak(text, SVSFlagsAsync, nullptr).ok);
        // Synthesis runs, but nothing leaves before this thread's loop comes round.
        std::this_thread::sleep_for(100ms);
        QCOMPARE(sink->sampleCount(), size_t(0));
        voice->set_Volume(0);
        voice->set_Rate(10);
        bool done = false;
        // A timeout of 0 makes WaitUntilDone a mere poll, and the comma expression yields its
        // answer. Between polls the macro runs the event loop, which lets the held output go with
        // the new values.
        QTRY_VERIFY_WITH_TIMEOUT((voice->WaitUntilDone(0, &done), done), 5000);
        const std::vector<int16_t> samples = sink->samples();
        QVERIFY(!samples.empty());
        QCOMPARE(rms(samples), 0.0);  // not one sample at the default volume
        QVERIFY2(std::abs(double(samples.size()) / double(fastLength) - 1) < 0.03,
                 "not all at the fast rate");
    }

    void withoutAnEventLoopOutputStartsAtOnce() {
        auto sink = std::make_shared<MemoryAudioSink>();
        Ref<ISpeechVoice> voice = makeVoice(sink);
        // A plain std::thread runs no Qt event loop, so there is no turn to wait for and the
        // output has to start by itself.
        std::thread caller(
            [&] { voice->Speak(QStringLiteral("No loop here."), SVSFlagsAsync, nullptr); });
        // The calling thread has ended before any sample is checked, so playback must not depend
        // on it.
        caller.join();
        QVERIFY(sink->waitForSamples(1000, 5000));
    }

    void utterancesOfOneVoicePlayInOrder() {
        auto sink = std::make_shared<MemoryAudioSink>();
        Ref<ISpeechVoice> voice = makeVoice(sink);
        auto log = std::make_shared<EventLog>();
        queryInterface<IConnectionPointContainer>(voice)
            ->FindConnectionPoint(DIID_ISpeechVoiceEvents)
            ->Advise(log);
        int32_t first = 0, second = 0;
        voice->Speak(QStringLiteral("One."), SVSFlagsAsync, &first);
        voice->Speak(QStringLiteral("Two."), SVSFlagsAsync, &second);
        QCOMPARE(second, first + 1);
        bool done = false;
        // One wait covers both utterances, since the voice is done when its queue is empty.
        voice->WaitUntilDone(5000, &done);
        QVERIFY(done);
        QList<int> streamEvents;
        for (const auto& event : log->take())
            if (event.dispId == DISPID_SVEStreamStart || event.dispId == DISPID_SVEStreamEnd)
                streamEvents << event.dispId * 10 + event.args.at(0).toInt();
        QCOMPARE(streamEvents, QList<int>({10 + first, 20 + first, 10 + second, 20 + second}));
        SpeechVoiceStatus status;
        voice->get_Status(&status);
        QCOMPARE(status.RunningState, SRSEDone);
        QCOMPARE(status.LastStreamNumberQueued, second);
        QVERIFY(status.LastError.isEmpty());
    }
};

// The macro creates a QCoreApplication, so the main thread counts as one with an event loop; the
// test of values set after Speak relies on that.
QTEST_GUILESS_MAIN(TestVoiceSynthesis)
#include "tst_voice_synthesis.moc"
