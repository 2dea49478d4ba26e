// The voice component on the real voice object: connecting through the registry, speaking,
// and the object's events relayed to the handlers on the component's thread.
#include <QTest>
#include <QThread>

#include "VoiceTestSupport.h"
#include "platform/Errors.h"
#include "speech/SpeechLib_TLB.h"

// Drives the component against memory sinks, which the registered factory hands to the voice
// objects. The registration is shared by the tests: one of them swaps in a sink of its own and has
// to put the common one back. Events are gathered in handlers while the test runs the event loop,
// and are compared afterwards as one ordered list.
class TestVoiceComponentEspeak : public QObject {
    Q_OBJECT
    std::shared_ptr<MemoryAudioSink> sink;

private slots:
    void initTestCase() {
        sink = std::make_shared<MemoryAudioSink>();
        registerEspeakVoiceClass(testSpeechRuntime(),
                                 [this] { return std::shared_ptr<AudioSink>(sink); });
    }

    void speaksAndRelaysStartWordAndEndOnTheOwnersThread() {
        TSpVoice voice(nullptr);
        QStringList heard;
        // Stays true once any handler has run on another thread, so one check at the end covers
        // the calls before it.
        bool offThread = false;
        auto onThread = [&] { offThread |= QThread::currentThread() != voice.thread(); };
        voice.OnStartStream = [&](TSpVoice* sender, int32_t stream, QVariant) {
            onThread();
            QCOMPARE(sender, &voice);
            heard << QStringLiteral("start %1").arg(stream);
        };
        voice.OnWord = [&](TSpVoice*, int32_t, QVariant, int32_t position, int32_t length) {
            onThread();
            heard << QStringLiteral("word %1+%2").arg(position).arg(length);
        };
        voice.OnEndStream = [&](TSpVoice*, int32_t stream, QVariant) {
            onThread();
            heard << QStringLiteral("end %1").arg(stream);
        };

        const int32_t stream = voice.Speak(QStringLiteral("Hello brave world"), SVSFlagsAsync);
        voice.SetRate(2);
        voice.SetVolume(80);
        QCOMPARE(voice.Rate(), 2);
        QCOMPARE(voice.Volume(), 80);
        // Keeps the event loop turning while it waits, so that events queued for this thread can
        // reach the handlers.
        QTRY_VERIFY_WITH_TIMEOUT(heard.contains(QStringLiteral("end %1").arg(stream)), 5000);
        // The exact list also rules out repeated or misplaced events. Positions are offsets in the
        // text: "brave" starts at 6 and is 5 long.
        QCOMPARE(heard, QStringList({QStringLiteral("start %1").arg(stream), "word 0+5", "word 6+5",
                                     "word 12+5", QStringLiteral("end %1").arg(stream)}));
        QVERIFY(!offThread);
        QVERIFY(sink->sampleCount() > 0);
    }

    void outOfRangeValuesRaiseTheObjectsText() {
        TSpVoice voice(nullptr);
        try {
            voice.SetVolume(150);
            QFAIL("no error raised");
        } catch (const EOleException& error) {
            QVERIFY(error.Message.contains(QStringLiteral("0 and 100")));
        }
        // The refused value costs neither the connection nor the volume, which is still 100.
        QVERIFY(voice.IsConnected());
        QCOMPARE(voice.Volume(), 100);
    }

    void disconnectEndsTheSpeechAndTheNextUseGetsAFreshObject() {
        // Real-time pacing keeps the sentence going long enough to be cut off.
        auto paced = std::make_shared<MemoryAudioSink>(MemoryAudioSink::Pacing::RealTime);
        registerEspeakVoiceClass(testSpeechRuntime(),
                                 [paced] { return std::shared_ptr<AudioSink>(paced); });
        TSpVoice voice(nullptr);
        voice.Speak(QStringLiteral("A long sentence that is cut off before its end, by far."),
                    SVSFlagsAsync);
        voice.SetRate(-5);
        QCoreApplication::processEvents();
        // Sound must be flowing first, or the unchanged count after Disconnect would prove
        // nothing.
        QVERIFY(paced->waitForSamples(2000, 3000));
        voice.Disconnect();
        // Counted after Disconnect returns: a single sample landing in the next 150 ms fails the
        // test.
        const size_t atDisconnect = paced->sampleCount();
        QTest::qWait(150);
        QCOMPARE(paced->sampleCount(), atDisconnect);
        // The old object had been set to -5, so 0 cannot come from it.
        QCOMPARE(voice.Rate(), 0);  // a fresh object, at the defaults
        registerEspeakVoiceClass(testSpeechRuntime(),
                                 [this] { return std::shared_ptr<AudioSink>(sink); });
    }
};

QTEST_MAIN(TestVoiceComponentEspeak)
#include "tst_voice_component_espeak.moc"
