// The voice component: connecting through the class registry, forwarding, errors and the
// event relay, against a recording voice object.
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <thread>

#include "platform/Errors.h"
#include "speech/ClassRegistry.h"
#include "speech/SpeechLib_TLB.h"
#include "support/FakeVoice.h"

// Each test drives a real TSpVoice and reads the result from the log, which the fake objects share
// and which outlives them. That is why releases can still be checked after an object is gone.
class TestVoiceComponent : public QObject {
    Q_OBJECT
    std::shared_ptr<FakeVoice::Log> log;

private slots:
    // Gives every test an empty log and registers the factory anew, which also undoes a test that
    // replaced or removed the registration.
    void init() { log = FakeVoice::install(); }
    // A running object is preferred over a new one, so one left registered would be picked up by
    // the tests that follow.
    void cleanup() { ClassRegistry::instance().revokeActiveObject(CLASS_SpVoice); }

    void createsDisconnectedAndCountsInstances() {
        // Compared with the count at the start, since the counter belongs to the class and not to
        // one component.
        const int before = TSpVoice::ServerData().InstanceCount;
        {
            TSpVoice voice(nullptr);
            QCOMPARE(TSpVoice::ServerData().InstanceCount, before + 1);
            QVERIFY(!voice.IsConnected());
            QCOMPARE(log->objectsCreated, 0);
            QCOMPARE(TSpVoice::ServerData().Version, 500);
            QCOMPARE(TSpVoice::ServerData().ClassID, CLASS_SpVoice);
        }
        QCOMPARE(TSpVoice::ServerData().InstanceCount, before);
    }

    void disconnectWhenDisconnectedDoesNothing() {
        TSpVoice voice(nullptr);
        voice.Disconnect();
        voice.Disconnect();
        QVERIFY(!voice.IsConnected());
        QVERIFY(log->take().isEmpty());
    }

    void settingAValueConnectsFirst() {
        TSpVoice voice(nullptr);
        // No Connect() was called: the setter makes the connection itself, and subscribing to
        // events comes before the value is passed on.
        voice.SetRate(3);
        QVERIFY(voice.IsConnected());
        QCOMPARE(log->take(), QStringList({"1:Advise", "1:Rate=3"}));
        voice.SetVolume(40);
        QCOMPARE(log->take(), QStringList({"1:Volume=40"}));
        // The getters of the fake return the stored value and leave no log entry.
        QCOMPARE(voice.Rate(), 3);
        QCOMPARE(voice.Volume(), 40);
    }

    void twoConnectsSubscribeOnceAndHoldOneReference() {
        TSpVoice voice(nullptr);
        voice.Connect();
        voice.Connect();
        QCOMPARE(log->objectsCreated, 1);
        QCOMPARE(log->take(), QStringList({"1:Advise"}));
        // The fake keeps only a weak pointer to itself, so it adds nothing to this count.
        QCOMPARE(voice.DefaultInterface().use_count(), 2);  // the component's and this temporary
    }

    void disconnectReleasesAndNextUseConnectsAFreshObject() {
        TSpVoice voice(nullptr);
        voice.Speak("one", SVSFlagsAsync);
        voice.Disconnect();
        QCOMPARE(log->objectsAlive, 0);
        voice.Speak("two", SVSFlagsAsync);
        // The numbers show two separate objects. The order matters too: the first is unsubscribed
        // before it is released, and both happen before the second is created.
        QCOMPARE(log->take(), QStringList({"1:Advise", "1:Speak(one,1)", "1:Unadvise", "1:Released",
                                           "2:Advise", "2:Speak(two,1)"}));
    }

    void destroyingReleasesTheVoice() {
        {
            TSpVoice voice(nullptr);
            voice.Speak("x", SVSFlagsAsync);
            QCOMPARE(log->objectsAlive, 1);
        }
        QCOMPARE(log->objectsAlive, 0);
    }

    void runningObjectIsPreferred() {
        // Made directly and not by the factory, so objectsCreated stays 0 and the number 99 tells
        // it apart in the log.
        auto running = std::make_shared<FakeVoice>(log, 99);
        ClassRegistry::instance().registerActiveObject(
            CLASS_SpVoice, std::static_pointer_cast<ISpeechVoice>(running));
        TSpVoice voice(nullptr);
        voice.Pause();
        QCOMPARE(log->objectsCreated, 0);
        // Looks for the one entry instead of comparing the whole log: this object has no pointer
        // to itself, so it offers no connection point and no "Advise" is recorded.
        QVERIFY(log->take().contains("99:Pause"));

        voice.Disconnect();
        // With this kind the running object is passed over, although it is still registered.
        voice.ConnectKind = ckNewInstance;
        voice.Pause();
        QCOMPARE(log->objectsCreated, 1);
    }

    void failedCreationRaisesAndStaysDisconnected() {
        int attempts = 0;
        // The return type has to be written out, because a body that only throws would be deduced
        // to return void.
        ClassRegistry::instance().registerClass(CLASS_SpVoice, [&attempts]() -> Ref<IInterface> {
            ++attempts;
            throw EOleSysError("No speech engine: espeak-ng data not found");
        });
        TSpVoice voice(nullptr);
        // The second round shows that a failure is not remembered: the next call asks the factory
        // again, which makes two attempts.
        for (int i = 0; i < 2; ++i) {
            try {
                voice.Speak("x", SVSFlagsAsync);
                QFAIL("Speak should raise");
            } catch (const EOleSysError& error) {
                QCOMPARE(error.Message, QString("No speech engine: espeak-ng data not found"));
            }
            QVERIFY(!voice.IsConnected());
        }
        QCOMPARE(attempts, 2);

        // With no factory at all the error is of the same type as when a factory fails.
        ClassRegistry::instance().unregisterClass(CLASS_SpVoice);
        QVERIFY_THROWS_EXCEPTION(EOleSysError, voice.Speak("x", SVSFlagsAsync));
    }

    void failureStatusRaisesAutomationErrorAndStaysConnected() {
        TSpVoice voice(nullptr);
        // Read at the moment Speak is called, so it can be set after the component is made.
        log->failSpeakWith = "The sound server went away";
        try {
            voice.Speak("x", SVSFlagsAsync);
            QFAIL("Speak should raise");
        } catch (const EOleException& error) {
            QCOMPARE(error.Message, QString("The sound server went away"));
        }
        // A failed call is not a lost connection. It raises EOleException, while failing to create
        // the object raises EOleSysError.
        QVERIFY(voice.IsConnected());
    }

    void defaultInterfaceAssertsWhenConnectLeavesNothing() {
        class NeverConnects : public TSpVoice {
        public:
            using TSpVoice::TSpVoice;
            // Does nothing, so the component still has no interface once connecting has been
            // tried.
            void Connect() override {}
        } voice(nullptr);
        try {
            voice.DefaultInterface();
            QFAIL("DefaultInterface should raise");
        } catch (const EAssertionFailed& error) {
            QVERIFY(error.Message.startsWith(
                "DefaultInterface is NULL. Component is not connected to Server. You must call "
                "\"Connect\" or \"ConnectTo\" before this operation"));
        }
    }

    void eventsAreRelayedOnTheOwnersThread() {
        TSpVoice voice(nullptr);
        QList<int> seen;
        QThread* deliveredOn = nullptr;
        auto note = [&](int id) {
            seen << id;
            deliveredOn = QThread::currentThread();
        };
        // A failed QCOMPARE returns from this lambda only; note(1) is then skipped and the list of
        // seen events comes out short as well.
        voice.OnStartStream = [&](TSpVoice* sender, int32_t, QVariant) {
            QCOMPARE(sender, &voice);
            note(1);
        };
        voice.OnEndStream = [&](TSpVoice*, int32_t, QVariant) { note(2); };
        voice.OnVoiceChange = [&](TSpVoice*, int32_t, QVariant, QVariant) { note(3); };
        voice.OnBookmark = [&](TSpVoice*, int32_t, QVariant, QString, int32_t) { note(4); };
        // The values are the first four of those fired below: stream 7, position 1200, character
        // 6, length 5.
        voice.OnWord = [&](TSpVoice*, int32_t stream, QVariant position, int32_t character,
                           int32_t length) {
            QCOMPARE(stream, 7);
            QCOMPARE(position.toInt(), 1200);
            QCOMPARE(character, 6);
            QCOMPARE(length, 5);
            note(5);
        };
        voice.OnPhoneme = [&](TSpVoice*, int32_t, QVariant, int32_t, int16_t, int32_t, int16_t) {
            note(6);
        };
        voice.OnSentence = [&](TSpVoice*, int32_t, QVariant, int32_t, int32_t) { note(7); };
        voice.OnViseme = [&](TSpVoice*, int32_t, QVariant, int32_t, int32_t, int32_t, int32_t) {
            note(8);
        };
        voice.OnAudioLevel = [&](TSpVoice*, int32_t, QVariant, int32_t) { note(9); };
        voice.OnEnginePrivate = [&](TSpVoice*, int32_t, int32_t, QVariant) { note(10); };
        voice.Connect();
        auto fake = std::dynamic_pointer_cast<FakeVoice>(voice.DefaultInterface());

        std::thread([&] {
            // The ids 0 and 11 lie just outside the ten known events and must be ignored without
            // an error. Every id gets the same six arguments, more than some of the handlers take.
            for (int id = 0; id <= 11; ++id) fake->fire(id, {7, 1200, 6, 5, 0, 0});
        }).join();
        QVERIFY(seen.isEmpty());  // nothing runs on the voice's thread
        // Runs the event loop while it waits, which is what delivers the queued events, in the
        // order they were fired.
        QTRY_COMPARE(seen, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        QCOMPARE(deliveredOn, QThread::currentThread());
    }

    void eventsAfterDisconnectAreDropped() {
        TSpVoice voice(nullptr);
        int words = 0;
        voice.OnWord = [&](TSpVoice*, int32_t, QVariant, int32_t, int32_t) { ++words; };
        voice.Connect();
        auto fake = std::dynamic_pointer_cast<FakeVoice>(voice.DefaultInterface());
        // Fired on the owner's own thread, and even then the handler must not run at once.
        fake->fire(DISPID_SVEWord, {1, 0, 0, 3});  // queued, not yet delivered
        voice.Disconnect();
        // The local pointer keeps the fake alive after the component has let go, so its
        // subscribers can still be counted.
        QCOMPARE(fake->subscriberCount(), 0);
        // Gives the event loop time to deliver the event; without this the count would be 0 in any
        // case.
        QTest::qWait(20);
        QCOMPARE(words, 0);
    }
};

QTEST_GUILESS_MAIN(TestVoiceComponent)
#include "tst_voice_component.moc"
