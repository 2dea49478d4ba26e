// How voice objects share the runtime: the engine thread serves every voice however another
// one stands (paused, or waiting for its caller's loop); cut-off speech stops at once and says
// nothing more; a synchronous Speak never waits on speech queued before it; Unadvise returns
// only once its sink is no longer being called.
#include <QTest>
#include <atomic>
#include <thread>

#include "VoiceTestSupport.h"
#include "engine/EventDelivery.h"
#include "platform/ErrorBoundary.h"
#include "platform/Errors.h"

using namespace std::chrono_literals;

namespace {

QString longText(int paragraphs) {
    QStringList text;
    for (int i = 0; i < paragraphs; ++i)
        text << QStringLiteral(
                    "Paragraph %1 keeps the voice busy for a good while, so that "
                    "its buffer fills up long before it could ever be played.")
                    .arg(i);
    return text.join(QStringLiteral("\r\n"));
}

/// A sink that takes its time over every event.
class SlowSink final : public IDispatchSink {
public:
    void Invoke(int32_t, const QVariantList&) override {
        entered = true;
        inside = true;
        std::this_thread::sleep_for(300ms);
        inside = false;
    }
    std::atomic<bool> entered{false};
    std::atomic<bool> inside{false};
};

/// A sink that fails on every event.
class BrokenSink final : public IDispatchSink {
public:
    void Invoke(int32_t, const QVariantList&) override {
        throw Exception(QStringLiteral("The sink broke"));
    }
};

}  // namespace

class TestVoiceRuntime : public QObject {
    Q_OBJECT

private slots:
    void aStalledVoiceNeverHoldsUpAnother_data() {
        QTest::addColumn<bool>("paused");
        QTest::newRow("paused while it synthesises ahead") << true;
        QTest::newRow("waiting for its caller's loop") << false;
    }
    void aStalledVoiceNeverHoldsUpAnother() {
        QFETCH(bool, paused);
        auto stalledSink = std::make_shared<MemoryAudioSink>(MemoryAudioSink::Pacing::RealTime);
        Ref<ISpeechVoice> stalled = makeVoice(stalledSink);
        if (paused) stalled->Pause();
        // This thread has an event loop: without one turn of it, the text may not play. The
        // paused voice is let go, so the engine is busy with it when the other one asks.
        stalled->Speak(longText(20), SVSFlagsAsync, nullptr);
        if (paused) QCoreApplication::processEvents();

        // Another thread, another voice: spoken to the end while the first still stands.
        auto sink = std::make_shared<MemoryAudioSink>();
        std::atomic<bool> spoken{false};
        std::thread other([&] {
            Ref<ISpeechVoice> voice = makeVoice(sink);
            voice->Speak(QStringLiteral("I am not kept waiting."), SVSFlagsAsync, nullptr);
            bool done = false;
            voice->WaitUntilDone(5000, &done);
            spoken = done;
        });
        other.join();
        QVERIFY(spoken);
        QVERIFY(sink->sampleCount() > 10000);
        QCOMPARE(stalledSink->sampleCount(), size_t(0));
    }

    void cutOffSpeechStopsAtOnceAndSaysNothingMore() {
        auto sink = std::make_shared<MemoryAudioSink>(MemoryAudioSink::Pacing::RealTime);
        Ref<ISpeechVoice> voice = makeVoice(sink);
        auto log = std::make_shared<EventLog>();
        auto point = queryInterface<IConnectionPointContainer>(voice)->FindConnectionPoint(
            DIID_ISpeechVoiceEvents);
        point->Advise(log);
        int32_t first = 0;
        voice->Speak(longText(3), SVSFlagsAsync, &first);
        voice->Speak(longText(1), SVSFlagsAsync, nullptr);  // queued behind it
        QCoreApplication::processEvents();
        QVERIFY(sink->waitForSamples(22050 / 2, 3000));

        int32_t next = 0;
        voice->Speak(QString(), SVSFlagsAsync | SVSFPurgeBeforeSpeak, &next);
        // The output stops when the cut-off returns: at most the slice it was recording lands.
        const size_t atCut = sink->sampleCount();
        std::this_thread::sleep_for(50ms);
        log->take();  // an event already on its way when the cut came
        const size_t settled = sink->sampleCount();
        QVERIFY2(settled - atCut <= 22050 / 100, "the cut-off utterance played on");
        std::this_thread::sleep_for(500ms);
        QCOMPARE(sink->sampleCount(), settled);
        QCoreApplication::processEvents();
        bool done = false;
        voice->WaitUntilDone(3000, &done);
        QVERIFY(done);
        for (const EventLog::Event& event : log->take())
            QVERIFY2(event.args.value(0).toInt() == next,
                     qPrintable(QStringLiteral("event %1 of a cut-off stream").arg(event.dispId)));
        QVERIFY(first < next);
    }

    void aSynchronousSpeakAfterAnAsynchronousOneReturns() {
        auto sink = std::make_shared<MemoryAudioSink>();
        Ref<ISpeechVoice> voice = makeVoice(sink);
        // The first waits for this thread's loop, which does not turn until the second returns.
        voice->Speak(QStringLiteral("First."), SVSFlagsAsync, nullptr);
        QVERIFY(voice->Speak(QStringLiteral("Second."), SVSFDefault, nullptr).ok);
        SpeechVoiceStatus status;
        voice->get_Status(&status);
        QCOMPARE(status.RunningState, SRSEDone);
        QCOMPARE(status.CurrentStreamNumber, 2);
    }

    void unadviseWaitsForARunningCall() {
        Ref<ISpeechVoice> voice = makeVoice(std::make_shared<MemoryAudioSink>());
        auto point = queryInterface<IConnectionPointContainer>(voice)->FindConnectionPoint(
            DIID_ISpeechVoiceEvents);
        auto slow = std::make_shared<SlowSink>();
        const uint32_t cookie = point->Advise(slow);
        voice->Speak(QStringLiteral("Hello."), SVSFlagsAsync, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(slow->inside, 5000);
        point->Unadvise(cookie);
        QVERIFY(!slow->inside);
    }

    void aFailingSinkIsShownAndTheOthersStillHear() {
        QStringList shown;
        setExceptionHandler([&](const std::exception& error) { shown << error.what(); });
        Ref<ISpeechVoice> voice = makeVoice(std::make_shared<MemoryAudioSink>());
        auto point = queryInterface<IConnectionPointContainer>(voice)->FindConnectionPoint(
            DIID_ISpeechVoiceEvents);
        point->Advise(std::make_shared<BrokenSink>());
        auto log = std::make_shared<EventLog>();
        point->Advise(log);
        voice->Speak(QStringLiteral("Hello."), SVSFlagsAsync, nullptr);
        bool done = false;
        QTRY_VERIFY_WITH_TIMEOUT((voice->WaitUntilDone(0, &done), done), 5000);
        QTRY_VERIFY(!shown.isEmpty());
        setExceptionHandler({});
        QCOMPARE(shown.first(), QStringLiteral("The sink broke"));
        QVERIFY(!log->take().empty());
    }

    void theDeliveryThreadMayEndItsOwnDelivery() {
        // Its last owner lets go inside a delivery, as a voice released by its own event does.
        auto delivery = std::make_shared<EventDelivery>();
        std::atomic<bool> posted{false};
        std::atomic<bool> delivered{false};
        EventDelivery* raw = delivery.get();
        // Held until the posting is over: only the delivery may end the object's life.
        raw->post([&posted] {
            while (!posted) std::this_thread::yield();
        });
        raw->post([owner = std::move(delivery), &delivered]() mutable {
            owner.reset();
            delivered = true;
        });
        posted = true;
        QTRY_VERIFY(delivered);
    }
};

QTEST_MAIN(TestVoiceRuntime)
#include "tst_voice_runtime.moc"
