/*
 * Stands in for the speech engine in tests: it answers every call at once from plain fields and
 * writes down those that change something. install() puts a factory in the class registry, and
 * each object the factory makes writes to the one Log that the test holds. A test sets failures
 * and voices in that log, runs the code under test and then reads the entries with take(). Events
 * go the other way: Advise() stores a sink, and fire() calls the stored sinks on whichever thread
 * it is called from.
 */
#pragma once

#include <QMap>
#include <QStringList>
#include <memory>
#include <mutex>

#include "speech/ClassRegistry.h"
#include "speech/SpeechInterfaces.h"

/// A voice object that records the calls made on it, for tests of the code that drives
/// the voice. Every object gets a number; entries read "<number>:<call>".
class FakeVoice final : public ISpeechVoice,
                        public ISpeechVoiceCatalog,
                        public IConnectionPointContainer,
                        public IConnectionPoint {
public:
    // Shared by the test, the factory and every fake, so it outlives the objects it reports on.
    // The mutex covers the list of calls; the counters and settings are used without it, so set
    // them before another thread makes calls.
    struct Log {
        std::mutex mutex;
        QStringList calls;
        int objectsCreated = 0;
        int objectsAlive = 0;
        QString failSpeakWith;  // when set, Speak fails with this text
        // The catalogue: what it lists, and the voice ids that fail to load with their reason.
        QList<VoiceDescription> voices;
        QMap<QString, QString> unloadable;
        QString voicesMissing;  // when set, the catalogue lists nothing, with this reason

        void add(const QString& entry) {
            std::lock_guard lock(mutex);
            calls << entry;
        }
        // Reads and empties the list under one lock, so each call returns just the entries made
        // since the last one.
        QStringList take() {
            std::lock_guard lock(mutex);
            return std::exchange(calls, {});
        }
    };

    FakeVoice(std::shared_ptr<Log> sharedLog, int objectNumber)
        : log(std::move(sharedLog)), number(objectNumber) {
        ++log->objectsAlive;
    }
    // Members are destroyed after this body has run, so the log can still take a last entry.
    ~FakeVoice() override {
        --log->objectsAlive;
        record(QStringLiteral("Released"));
    }

    CallStatus Speak(const QString& text, int32_t flags, int32_t* streamNumber) override {
        // A failing call leaves no entry and does not touch the stream number.
        if (!log->failSpeakWith.isEmpty()) return CallStatus::failure(log->failSpeakWith);
        record(QStringLiteral("Speak(%1,%2)").arg(text).arg(flags));
        *streamNumber = 1;
        return {};
    }
    CallStatus Pause() override { return record(QStringLiteral("Pause")); }
    CallStatus Resume() override { return record(QStringLiteral("Resume")); }
    CallStatus get_Rate(int32_t* value) override {
        *value = rate;
        return {};
    }
    CallStatus set_Rate(int32_t value) override {
        rate = value;
        return record(QStringLiteral("Rate=%1").arg(value));
    }
    CallStatus get_Volume(int32_t* value) override {
        *value = volume;
        return {};
    }
    CallStatus set_Volume(int32_t value) override {
        volume = value;
        return record(QStringLiteral("Volume=%1").arg(value));
    }
    CallStatus get_Pitch(int32_t* value) override {
        *value = pitch;
        return {};
    }
    CallStatus set_Pitch(int32_t value) override {
        pitch = value;
        return record(QStringLiteral("Pitch=%1").arg(value));
    }
    CallStatus get_Status(SpeechVoiceStatus* status) override {
        *status = {};
        return {};
    }
    // Reports the speech as finished at once, whatever the timeout, so tests never wait.
    CallStatus WaitUntilDone(int32_t, bool* done) override {
        *done = true;
        return {};
    }
    CallStatus get_Voice(Ref<ISpeechObjectToken>* value) override {
        *value = voice;
        return {};
    }
    // A null token is accepted and clears the voice; the entry then reads "Voice=" with nothing
    // after it.
    CallStatus putref_Voice(const Ref<ISpeechObjectToken>& value) override {
        voice = value;
        QString id;
        if (value) value->get_Id(&id);
        return record(QStringLiteral("Voice=%1").arg(id));
    }
    CallStatus get_LanguageDetection(bool* value) override {
        *value = detect;
        return {};
    }
    CallStatus set_LanguageDetection(bool value) override {
        detect = value;
        // The flag is written as a number: 1 for on, 0 for off.
        return record(QStringLiteral("LanguageDetection=%1").arg(value));
    }

    // The catalogue answers at once, on the caller's thread.
    void GetVoicesAsync(std::function<void(QList<VoiceDescription>, CallStatus)> done) override {
        if (log->voicesMissing.isEmpty())
            done(log->voices, CallStatus::success());
        else
            done({}, CallStatus::failure(log->voicesMissing));
    }
    void LoadVoiceAsync(const QString& id, std::function<void(CallStatus)> done) override {
        record(QStringLiteral("LoadVoice(%1)").arg(id));
        // An id without an entry in the map loads well; otherwise the value stored for it is the
        // reason given. The attempt is recorded in both cases.
        const auto failure = log->unloadable.constFind(id);
        done(failure == log->unloadable.constEnd() ? CallStatus::success()
                                                   : CallStatus::failure(*failure));
    }

    // Returns null for any other interface id, and also for an object not made by install(),
    // because its self pointer was never set.
    Ref<IConnectionPoint> FindConnectionPoint(const QUuid& iid) override {
        if (iid != DIID_ISpeechVoiceEvents) return {};
        return std::dynamic_pointer_cast<IConnectionPoint>(self.lock());
    }
    uint32_t Advise(const Ref<IDispatchSink>& sink) override {
        // Raised before use, so cookies start at 1 and are not used again after an Unadvise().
        sinks.insert(++lastCookie, sink);
        record(QStringLiteral("Advise"));
        return lastCookie;
    }
    // An unknown cookie removes nothing, but the call is still recorded.
    void Unadvise(uint32_t cookie) override {
        sinks.remove(cookie);
        record(QStringLiteral("Unadvise"));
    }

    /// Sends an event to every subscriber, as the real object does from its own thread.
    void fire(int32_t dispId, const QVariantList& args) {
        for (const auto& sink : sinks) sink->Invoke(dispId, args);
    }
    int subscriberCount() const { return sinks.size(); }

    /// Registers a factory of FakeVoice objects under the voice class id; returns their log.
    static std::shared_ptr<Log> install() {
        // The factory holds this log as well, so it stays valid for as long as the registration
        // does.
        auto log = std::make_shared<Log>();
        ClassRegistry::instance().registerClass(CLASS_SpVoice, [log]() -> Ref<IInterface> {
            // The counter is raised first, so the first object is number 1 and its entries begin
            // with "1:".
            auto voice = std::make_shared<FakeVoice>(log, ++log->objectsCreated);
            // Can only be set here, since no shared pointer to the object exists while its
            // constructor runs.
            voice->self = voice;
            return std::static_pointer_cast<ISpeechVoice>(voice);
        });
        return log;
    }

private:
    // Returns success, so that a method with nothing else to report can end by returning it.
    CallStatus record(const QString& call) {
        log->add(QStringLiteral("%1:%2").arg(number).arg(call));
        return {};
    }

    std::shared_ptr<Log> log;
    const int number;
    // Weak on purpose: an owning pointer to itself would keep the object alive for good, and
    // objectsAlive would never return to 0.
    std::weak_ptr<FakeVoice> self;
    QMap<uint32_t, Ref<IDispatchSink>> sinks;
    uint32_t lastCookie = 0;
    int32_t rate = 0;
    int32_t volume = 100;
    int32_t pitch = 50;
    Ref<ISpeechObjectToken> voice;
    bool detect = false;
};
