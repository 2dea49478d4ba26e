#include "engine/EspeakVoice.h"

#include <QAbstractEventDispatcher>
#include <QMetaObject>
#include <QThread>

#include "engine/EspeakEngine.h"

EspeakVoice::EspeakVoice(std::shared_ptr<AudioSink> sink, int sampleRate)
    : sink(std::move(sink)), sampleRate(sampleRate) {}

EspeakVoice::~EspeakVoice() {
    events->clear();
    std::lock_guard lock(mutex);
    // Cancel first, so the engine thread lets go at once; then drop the buffered sound.
    for (Playing& entry : playing) entry.utterance->cancel();
    for (Playing& entry : playing) {
        entry.utterance->attachOutput(nullptr);
        entry.output.reset();
    }
}

CallStatus EspeakVoice::Speak(const QString& text, int32_t flags, int32_t* streamNumber) {
    std::unique_lock lock(mutex);
    pruneLocked();
    if (flags & SVSFPurgeBeforeSpeak) {
        for (Playing& entry : playing) {
            entry.utterance->cancel();
            entry.utterance->attachOutput(nullptr);
            entry.output.reset();
        }
        playing.clear();
    }

    const int32_t number = lastStreamNumber + 1;
    auto utterance = std::make_shared<Utterance>(text, number, sampleRate, settings, events);
    QString error;
    std::unique_ptr<AudioOutput> output = sink->open(sampleRate, utterance, &error);
    if (!output) return CallStatus::failure(error);
    lastStreamNumber = number;
    if (paused) output->setPaused(true);
    utterance->attachOutput(output.get());

    // One utterance after the other: the next starts when the previous is done.
    if (playing.empty()) {
        utterance->allowOutput();
    } else {
        playing.back().utterance->setOnDone([next = std::weak_ptr<Utterance>(utterance)] {
            if (auto following = next.lock()) following->allowOutput();
        });
    }
    playing.push_back({utterance, std::move(output)});
    EspeakEngine::instance().synthesise(utterance);

    const bool async = (flags & SVSFlagsAsync) != 0;
    if (async && QAbstractEventDispatcher::instance(QThread::currentThread()))
        postRelease(utterance);
    else
        utterance->release();
    if (streamNumber) *streamNumber = number;
    if (!async) {
        lock.unlock();
        utterance->waitDone(-1);
    }
    return CallStatus::success();
}

void EspeakVoice::postRelease(const std::shared_ptr<Utterance>& utterance) {
    if (!releaseAnchor || releaseAnchor->thread() != QThread::currentThread())
        releaseAnchor = std::make_unique<QObject>();
    // Runs when the caller's loop comes round, after it has set rate and volume. If this
    // object is released first, the anchor goes with it and the call is dropped.
    QMetaObject::invokeMethod(
        releaseAnchor.get(),
        [weak = std::weak_ptr<Utterance>(utterance)] {
            if (auto pending = weak.lock()) pending->release();
        },
        Qt::QueuedConnection);
}

CallStatus EspeakVoice::Pause() {
    std::lock_guard lock(mutex);
    if (paused) return CallStatus::success();
    paused = true;
    for (Playing& entry : playing) entry.output->setPaused(true);
    return CallStatus::success();
}

CallStatus EspeakVoice::Resume() {
    std::lock_guard lock(mutex);
    if (!paused) return CallStatus::success();
    paused = false;
    for (Playing& entry : playing) entry.output->setPaused(false);
    return CallStatus::success();
}

CallStatus EspeakVoice::get_Rate(int32_t* rate) {
    *rate = settings->rate;
    return CallStatus::success();
}

CallStatus EspeakVoice::set_Rate(int32_t rate) {
    if (rate < -10 || rate > 10)
        return CallStatus::failure(
            QStringLiteral("The rate %1 is out of range: it must lie between -10 and 10")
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
            QStringLiteral("The volume %1 is out of range: it must lie between 0 and 100")
                .arg(volume));
    settings->volume = volume;
    return CallStatus::success();
}

CallStatus EspeakVoice::get_Status(SpeechVoiceStatus* status) {
    std::lock_guard lock(mutex);
    pruneLocked();
    status->LastStreamNumberQueued = lastStreamNumber;
    status->CurrentStreamNumber =
        playing.empty() ? currentStreamNumber : playing.front().utterance->streamNumber();
    status->RunningState = playing.empty() ? SRSEDone : SRSEIsSpeaking;
    status->Paused = paused;
    status->LastError = lastError;
    return CallStatus::success();
}

CallStatus EspeakVoice::WaitUntilDone(int32_t msTimeout, bool* done) {
    std::shared_ptr<Utterance> last;
    {
        std::lock_guard lock(mutex);
        // Whoever waits has set what it wanted: output need not wait for its event loop.
        for (Playing& entry : playing) entry.utterance->release();
        if (!playing.empty()) last = playing.back().utterance;
    }
    *done = !last || last->waitDone(msTimeout);
    return CallStatus::success();
}

Ref<IConnectionPoint> EspeakVoice::FindConnectionPoint(const QUuid& eventIid) {
    return eventIid == DIID_ISpeechVoiceEvents ? events : nullptr;
}

void EspeakVoice::pruneLocked() {
    while (!playing.empty() && playing.front().utterance->isDone()) {
        Playing& entry = playing.front();
        lastError = entry.utterance->error();
        currentStreamNumber = entry.utterance->streamNumber();
        entry.utterance->attachOutput(nullptr);
        playing.pop_front();
    }
}
