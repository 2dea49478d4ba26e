// The voice object on the real sound server: sound reaches the server's sink, stops there
// on pause and on release, and comes back on resume. Recorded from the sink's monitor.
#include <QTest>
#include <thread>

#include "VoiceTestSupport.h"
#include "engine/PulseAudioSink.h"
#include "support/MonitorRecorder.h"

using namespace std::chrono_literals;
using Clock = MonitorRecorder::Clock;

namespace {
// The sentence has to outlast the 400 ms waits below; if it ended by itself, silence after a pause
// or release would prove nothing.
const QString longText = QStringLiteral(
    "This long sentence keeps the sound server busy for a few seconds while the test pauses, "
    "resumes and finally releases the voice that speaks it.");
}

// Each test starts speech through speak() and then asks the monitor's recording about a span of
// time, using time points from the recorder's own clock.
class TestVoicePulse : public QObject {
    Q_OBJECT
    std::unique_ptr<MonitorRecorder> monitor;

    Ref<ISpeechVoice> speak(const QString& text) {
        Ref<ISpeechVoice> voice = makeVoice(testSpeechRuntime().soundServer());
        const CallStatus status = voice->Speak(text, SVSFlagsAsync, nullptr);
        if (!status.ok) qWarning() << status.errorText;
        // An asynchronous utterance is held until the calling thread's event loop turns. This one
        // turn lets it out, so the tests can wait for sound without running a loop.
        QCoreApplication::processEvents();
        return voice;
    }

private slots:
    void initTestCase() {
        // Warming up here keeps that work out of the two seconds the first test allows for sound
        // to arrive.
        testSpeechRuntime().warmUp();
        std::string why;
        monitor = MonitorRecorder::start(&why);
        QVERIFY2(monitor, why.c_str());
    }
    void cleanupTestCase() { monitor.reset(); }

    void soundReachesTheServerAndTheUtteranceEnds() {
        // Taken before speaking, so that sound arriving while speak() is still running counts as
        // well.
        const auto start = Clock::now();
        Ref<ISpeechVoice> voice = speak(QStringLiteral("Hello there."));
        QVERIFY(monitor->waitForSound(start, 2000ms));
        bool done = false;
        voice->WaitUntilDone(5000, &done);
        QVERIFY(done);
        SpeechVoiceStatus status;
        voice->get_Status(&status);
        QCOMPARE(status.RunningState, SRSEDone);
        QVERIFY(status.LastError.isEmpty());
    }

    void pauseSilencesTheServerAndResumeBringsItBack() {
        Ref<ISpeechVoice> voice = speak(longText);
        QVERIFY(monitor->waitForSound(Clock::now(), 2000ms));
        voice->Pause();
        // Sound already on its way to the server may still be heard briefly, so the first 100 ms
        // after the pause are left out and roughly the next 300 ms must be silent.
        const auto paused = Clock::now();
        std::this_thread::sleep_for(400ms);
        QVERIFY2(!monitor->soundBetween(paused + 100ms, Clock::now()),
                 "still sounding while paused");
        // Taken before Resume, so the sound found belongs to the time from the resume on and not
        // to the speech before the pause.
        const auto resumed = Clock::now();
        voice->Resume();
        QVERIFY(monitor->waitForSound(resumed, 1000ms));
    }

    void releaseSilencesTheServer() {
        Ref<ISpeechVoice> voice = speak(longText);
        QVERIFY(monitor->waitForSound(Clock::now(), 2000ms));
        // Drops the test's reference in the middle of the sentence, with no pause or purge first:
        // letting go of the voice must be enough to stop it.
        voice.reset();
        const auto released = Clock::now();
        std::this_thread::sleep_for(400ms);
        QVERIFY2(!monitor->soundBetween(released + 100ms, Clock::now()),
                 "still sounding after release");
    }
};

QTEST_GUILESS_MAIN(TestVoicePulse)
#include "tst_voice_pulse.moc"
