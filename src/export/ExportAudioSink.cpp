/*
 * Lets another thread pull an utterance's audio through a tap that may outlive its source. open()
 * shares one tap between the listener and the returned output, whose destruction closes it. Calls
 * into the source hold the tap's mutex, so closing waits for a running one and later ones find a
 * null source.
 */
#include "export/ExportAudioSink.h"

namespace {

/// One utterance's output: a tap for the export's thread, and a doorbell.
class ExportOutput final : public AudioOutput {
public:
    ExportOutput(std::shared_ptr<AudioTap> sharedTap,
                 std::shared_ptr<ExportAudioSink::Listener> sharedListener)
        : tap(std::move(sharedTap)), listener(std::move(sharedListener)) {}

    ~ExportOutput() override { tap->close(); }

    // An export is never paused: its voice is nobody else's.
    void followPause() override {}
    void wake() override { listener->audioReady(); }

private:
    const std::shared_ptr<AudioTap> tap;
    const std::shared_ptr<ExportAudioSink::Listener> listener;
};

}  // namespace

size_t AudioTap::pull(int16_t* out, size_t maxSamples) {
    std::lock_guard lock(mutex);
    return source ? source->pull(out, maxSamples) : 0;
}

bool AudioTap::exhausted() const {
    std::lock_guard lock(mutex);
    // Closed counts as exhausted, so a puller that got 0 samples stops instead of waiting for
    // more.
    return !source || source->exhausted();
}

void AudioTap::heard(uint64_t samples) {
    std::lock_guard lock(mutex);
    if (source) source->heard(samples);
}

void AudioTap::finished() {
    std::lock_guard lock(mutex);
    if (source) source->outputFinished();
}

void AudioTap::close() {
    std::lock_guard lock(mutex);
    source = nullptr;
}

ExportAudioSink::ExportAudioSink(std::shared_ptr<Listener> sharedListener)
    : listener(std::move(sharedListener)) {}

std::unique_ptr<AudioOutput> ExportAudioSink::open(int sampleRate, AudioSource& source) {
    auto tap = std::make_shared<AudioTap>(source, sampleRate);
    // The listener gets its own reference, and may start pulling before the output below exists.
    listener->outputOpened(tap);
    return std::make_unique<ExportOutput>(std::move(tap), listener);
}
