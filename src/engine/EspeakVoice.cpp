/*
 * Turns each Speak call into a numbered utterance, queues it and hands it to the engine. Before it
 * can play, an utterance needs its turn, from advanceLocked, and its release, from
 * releaseThroughLocked. The queue's mutex guards order, numbers and the pause flag; waiting for an
 * utterance happens outside it, because the end callback takes the same mutex. Rate, volume, pitch
 * and voice live in one settings object handed to every utterance.
 */
#include "engine/EspeakVoice.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>  // translate() is thread-safe, so engine threads may call it
#include <QMetaObject>
#include <QThread>

#include "engine/EspeakEngine.h"

EspeakVoice::EspeakVoice(std::shared_ptr<EspeakEngine> sharedEngine,
                         std::shared_ptr<EventDelivery> sharedDelivery,
                         std::shared_ptr<AudioSink> sharedSink)
    : engine(std::move(sharedEngine)),
      delivery(std::move(sharedDelivery)),
      sink(std::move(sharedSink)) {}

EspeakVoice::~EspeakVoice() {
    events->clear();
    std::deque<std::shared_ptr<Utterance>> ending;
    {
        // Emptied under the lock and cancelled after it: an end callback that still reaches the
        // queue finds nothing to advance.
        std::lock_guard lock(queue->mutex);
        ending.swap(queue->utterances);
    }
    for (const auto& utterance : ending) utterance->cancel();
}

// The caller holds the mutex. With 3 and 4 ended and 5 unfinished, both are dropped,
// currentStreamNumber becomes 4, lastError is that of 4 even if only 3 failed, and 5 gets its
// turn. A front utterance may be granted its turn repeatedly.
void EspeakVoice::Queue::advanceLocked() {
    while (!utterances.empty() && utterances.front()->isFinal()) {
        // This reference into the deque dies with pop_front, so error and number are read first.
        const std::shared_ptr<Utterance>& ended = utterances.front();
        lastError = ended->error();
        currentStreamNumber = ended->streamNumber();
        utterances.pop_front();
    }
    if (!utterances.empty()) utterances.front()->grantTurn(paused);
}

// The caller holds the mutex. With 4, 5 and 6 queued and number 5, utterance 6 stays unreleased.
void EspeakVoice::Queue::releaseThroughLocked(int32_t number) {
    for (const auto& utterance : utterances)
        if (utterance->streamNumber() <= number) utterance->release(paused);
}

CallStatus EspeakVoice::Speak(const QString& text, int32_t flags, int32_t* streamNumber) {
    std::shared_ptr<Utterance> utterance;
    const bool async = (flags & SVSFlagsAsync) != 0;
    {
        // Held until the engine has the utterance, so Speak calls from several threads reach it in
        // stream number order.
        std::lock_guard lock(queue->mutex);
        if (flags & SVSFPurgeBeforeSpeak) {
            // Purged utterances bypass advanceLocked, so their numbers and errors are not carried
            // into the status.
            for (const auto& earlier : queue->utterances) earlier->cancel();
            queue->utterances.clear();
        }
        const int32_t number = ++queue->lastStreamNumber;
        // The queue owns the utterance, so its end callback holds the queue weakly; a strong
        // reference would make a cycle.
        Utterance::Context context{settings, events, delivery, sink,
                                   [weak = std::weak_ptr<Queue>(queue)] {
                                       if (auto owner = weak.lock()) {
                                           std::lock_guard ownerLock(owner->mutex);
                                           owner->advanceLocked();
                                       }
                                   }};
        utterance = std::make_shared<Utterance>(text, number, std::move(context));
        queue->utterances.push_back(utterance);
        queue->advanceLocked();
        engine->synthesise(utterance);

        if (async && QAbstractEventDispatcher::instance(QThread::currentThread()))
            postRelease(number);
        else
            // Whoever waits (or has no loop) has set what it wanted: everything may play.
            queue->releaseThroughLocked(number);
        if (streamNumber) *streamNumber = number;
    }
    if (async) return CallStatus::success();
    utterance->waitFinished(-1);
    const QString error = utterance->error();
    return error.isEmpty() ? CallStatus::success() : CallStatus::failure(error);
}

// Speak calls this with the mutex held, so the release must be queued: run directly, it would lock
// the same mutex twice. Capturing the number leaves later utterances to their own release.
void EspeakVoice::postRelease(int32_t number) {
    if (!releaseAnchor || releaseAnchor->thread() != QThread::currentThread())
        releaseAnchor = std::make_unique<QObject>();
    // Runs when the caller's loop comes round, after it has set rate and volume. If this
    // object is released first, the anchor goes with it and the call is dropped.
    QMetaObject::invokeMethod(
        releaseAnchor.get(),
        [weak = std::weak_ptr<Queue>(queue), number] {
            if (auto owner = weak.lock()) {
                std::lock_guard lock(owner->mutex);
                owner->releaseThroughLocked(number);
            }
        },
        Qt::QueuedConnection);
}

// The flag is kept because utterances queued later learn of the pause through grantTurn and
// release. Pauses are not counted: one Resume undoes two calls.
CallStatus EspeakVoice::Pause() {
    std::lock_guard lock(queue->mutex);
    if (queue->paused) return CallStatus::success();
    queue->paused = true;
    for (const auto& utterance : queue->utterances) utterance->pause();
    return CallStatus::success();
}

CallStatus EspeakVoice::Resume() {
    std::lock_guard lock(queue->mutex);
    if (!queue->paused) return CallStatus::success();
    queue->paused = false;
    for (const auto& utterance : queue->utterances) utterance->resume();
    return CallStatus::success();
}

CallStatus EspeakVoice::get_Rate(int32_t* rate) {
    *rate = settings->rate;
    return CallStatus::success();
}

// A value out of range is refused, not clamped, and the old rate stays: 10 is taken, 11 fails.
CallStatus EspeakVoice::set_Rate(int32_t rate) {
    if (rate < -10 || rate > 10)
        return CallStatus::failure(
            QCoreApplication::translate(
                "Engine", "The rate %1 is out of range: it must lie between -10 and 10")
                .arg(rate));
    settings->rate = rate;
    return CallStatus::success();
}

CallStatus EspeakVoice::get_Volume(int32_t* volume) {
    *volume = settings->volume;
    return CallStatus::success();
}

CallStatus EspeakVoice::set_Volume(int32_t volume) {
    if (volume < 0 || volume > 100)
        return CallStatus::failure(
            QCoreApplication::translate(
                "Engine", "The volume %1 is out of range: it must lie between 0 and 100")
                .arg(volume));
    settings->volume = volume;
    return CallStatus::success();
}

CallStatus EspeakVoice::get_Pitch(int32_t* pitch) {
    *pitch = settings->pitch;
    return CallStatus::success();
}

CallStatus EspeakVoice::set_Pitch(int32_t pitch) {
    if (pitch < 0 || pitch > 100)
        return CallStatus::failure(
            QCoreApplication::translate(
                "Engine", "The pitch %1 is out of range: it must lie between 0 and 100")
                .arg(pitch));
    settings->pitch = pitch;
    return CallStatus::success();
}

CallStatus EspeakVoice::get_Status(SpeechVoiceStatus* status) {
    std::lock_guard lock(queue->mutex);
    // Drops utterances that have ended but whose end callback has not yet run, so they no longer
    // count as speaking.
    queue->advanceLocked();
    const auto& utterances = queue->utterances;
    status->LastStreamNumberQueued = queue->lastStreamNumber;
    // With an empty queue this is the last number advanceLocked dropped, or 0 if there was none.
    status->CurrentStreamNumber =
        utterances.empty() ? queue->currentStreamNumber : utterances.front()->streamNumber();
    status->RunningState = utterances.empty() ? SRSEDone : SRSEIsSpeaking;
    status->Paused = queue->paused;
    status->LastError = queue->lastError;
    return CallStatus::success();
}

// Waits for the utterance that is last at the time of the call, not for later ones. An empty queue
// gives done at once. The shared pointer keeps the utterance alive if a purge removes it
// meanwhile.
CallStatus EspeakVoice::WaitUntilDone(int32_t msTimeout, bool* done) {
    std::shared_ptr<Utterance> last;
    {
        std::lock_guard lock(queue->mutex);
        if (!queue->utterances.empty()) {
            last = queue->utterances.back();
            queue->releaseThroughLocked(last->streamNumber());
        }
    }
    *done = !last || last->waitFinished(msTimeout);
    return CallStatus::success();
}

// A null token means no voice is chosen; passing null to putref_Voice restores that state.
CallStatus EspeakVoice::get_Voice(Ref<ISpeechObjectToken>* voice) {
    const VoiceChoice choice = settings->voice();
    *voice = choice.id.isEmpty() ? nullptr
                                 : std::make_shared<SpObjectToken>(choice.id, choice.description);
    return CallStatus::success();
}

// The choice changes only after both token calls succeed and the id passes the check. The voice is
// not loaded here, so success does not prove that it can be.
CallStatus EspeakVoice::putref_Voice(const Ref<ISpeechObjectToken>& voice) {
    QString id;
    QString description;
    if (voice) {
        CallStatus status = voice->get_Id(&id);
        if (!status.ok) return status;
        status = voice->GetDescription(&description);
        if (!status.ok) return status;
        // espeak-ng looks voices up under its data folder: a name that climbs out of it or
        // starts elsewhere is no voice of ours.
        if (id.contains(QStringLiteral("..")) || id.startsWith(u'/'))
            return CallStatus::failure(
                QCoreApplication::translate("Engine", "There is no voice \"%1\"").arg(id));
        if (description.isEmpty()) description = id;
    }
    // Edits the stored choice in place, so detectLanguage keeps its value.
    settings->changeVoice([&](VoiceChoice& choice) {
        choice.id = id;
        choice.description = description;
    });
    return CallStatus::success();
}

CallStatus EspeakVoice::get_LanguageDetection(bool* detect) {
    *detect = settings->voice().detectLanguage;
    return CallStatus::success();
}

CallStatus EspeakVoice::set_LanguageDetection(bool detect) {
    settings->changeVoice([detect](VoiceChoice& choice) { choice.detectLanguage = detect; });
    if (detect) engine->prepareDetection();
    return CallStatus::success();
}

void EspeakVoice::GetVoicesAsync(std::function<void(QList<VoiceDescription>, CallStatus)> done) {
    engine->listVoices(std::move(done));
}

void EspeakVoice::LoadVoiceAsync(const QString& id, std::function<void(CallStatus)> done) {
    engine->tryVoice(id, std::move(done));
}

Ref<IConnectionPoint> EspeakVoice::FindConnectionPoint(const QUuid& eventIid) {
    return eventIid == DIID_ISpeechVoiceEvents ? events : nullptr;
}
