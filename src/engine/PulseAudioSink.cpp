#include "engine/PulseAudioSink.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>

#include "engine/PulseConnection.h"

namespace {

// Target latency of a stream: small, so pause, release and changes are heard at once.
constexpr int kTargetLatencyMs = 30;
// How long Speak may wait for a connection attempt already under way.
constexpr auto kConnectPatience = std::chrono::milliseconds(400);

/// One utterance's stream. Everything but the constructor, the destructor, setPaused and
/// wake runs on the main loop's thread.
class PulseOutput final : public AudioOutput {
public:
    PulseOutput(std::shared_ptr<AudioSource> source) : source(std::move(source)) {}

    /// With the main loop locked: creates and connects the stream.
    bool start(pa_context* context, int sampleRate, QString* error) {
        wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (wakeFd < 0) {
            *error = QStringLiteral("Cannot open a sound stream: out of resources");
            return false;
        }
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(PulseConnection::instance().mainloop());
        wakeEvent = api->io_new(api, wakeFd, PA_IO_EVENT_INPUT, &PulseOutput::onWake, this);

        const pa_sample_spec format{PA_SAMPLE_S16NE, uint32_t(sampleRate), 1};
        stream = pa_stream_new(context, "Speech", &format, nullptr);
        if (!stream) {
            *error = QStringLiteral("Cannot open a sound stream: %1")
                         .arg(QString::fromUtf8(pa_strerror(pa_context_errno(context))));
            return false;
        }
        pa_stream_set_state_callback(stream, &PulseOutput::onState, this);
        pa_stream_set_write_callback(stream, &PulseOutput::onWritable, this);

        pa_buffer_attr attr;
        attr.maxlength = uint32_t(-1);
        attr.tlength = uint32_t(pa_usec_to_bytes(kTargetLatencyMs * PA_USEC_PER_MSEC, &format));
        attr.prebuf = uint32_t(-1);
        attr.minreq = uint32_t(-1);
        attr.fragsize = uint32_t(-1);
        const auto flags =
            pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | (corked ? PA_STREAM_START_CORKED : 0));
        if (pa_stream_connect_playback(stream, nullptr, &attr, flags, nullptr, nullptr) < 0) {
            *error = QStringLiteral("Cannot open a sound stream: %1")
                         .arg(QString::fromUtf8(pa_strerror(pa_context_errno(context))));
            return false;
        }
        return true;
    }

    ~PulseOutput() override {
        PulseConnection& connection = PulseConnection::instance();
        connection.lock();
        if (drainOperation) {
            // Its reply may already be on its way: make sure it never reaches this object.
            pa_operation_cancel(drainOperation);
            pa_operation_unref(drainOperation);
        }
        if (stream) {
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa_stream_set_write_callback(stream, nullptr, nullptr);
            // Drop what the server holds for us rather than letting it play out.
            if (pa_stream_get_state(stream) == PA_STREAM_READY) {
                if (pa_operation* op = pa_stream_flush(stream, nullptr, nullptr))
                    pa_operation_unref(op);
            }
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
        }
        if (wakeEvent) {
            pa_mainloop_api* api = pa_threaded_mainloop_get_api(connection.mainloop());
            api->io_free(wakeEvent);
        }
        connection.unlock();
        if (wakeFd >= 0) close(wakeFd);
    }

    void setPaused(bool paused) override {
        PulseConnection& connection = PulseConnection::instance();
        connection.lock();
        corked = paused;
        if (stream && pa_stream_get_state(stream) == PA_STREAM_READY) {
            if (pa_operation* op = pa_stream_cork(stream, paused ? 1 : 0, nullptr, nullptr))
                pa_operation_unref(op);
        }
        connection.unlock();
    }

    void wake() override {
        // Lock-free: the main loop's thread picks this up and writes what it can.
        if (starved.exchange(false) && wakeFd >= 0) eventfd_write(wakeFd, 1);
    }

private:
    /// Runs a callback's work; nothing may unwind into the sound library's C code, so a
    /// failure (out of memory) ends the utterance instead.
    template <typename Work>
    static void guarded(PulseOutput* output, Work&& work) noexcept {
        try {
            work();
        } catch (...) {
            if (std::exchange(output->ended, true)) return;
            try {
                output->source->outputFailed(
                    QStringLiteral("The sound output failed: out of memory"));
            } catch (...) {
            }
        }
    }

    static void onState(pa_stream* stream, void* self) {
        auto* output = static_cast<PulseOutput*>(self);
        guarded(output, [&] { output->stateChanged(stream); });
    }

    void stateChanged(pa_stream* stream) {
        switch (pa_stream_get_state(stream)) {
            case PA_STREAM_READY:
                if (corked)
                    if (pa_operation* op = pa_stream_cork(stream, 1, nullptr, nullptr))
                        pa_operation_unref(op);
                fill();
                break;
            case PA_STREAM_FAILED:
                if (!std::exchange(ended, true)) {
                    pa_context* context = pa_stream_get_context(stream);
                    source->outputFailed(
                        QStringLiteral("The sound server stopped playing: %1")
                            .arg(QString::fromUtf8(pa_strerror(pa_context_errno(context)))));
                }
                break;
            default:
                break;
        }
    }

    static void onWritable(pa_stream* /*stream*/, size_t /*bytes*/, void* self) {
        auto* output = static_cast<PulseOutput*>(self);
        guarded(output, [&] { output->fill(); });
    }

    static void onWake(pa_mainloop_api* /*api*/, pa_io_event* /*event*/, int fd,
                       pa_io_event_flags_t /*flags*/, void* self) {
        eventfd_t value;
        eventfd_read(fd, &value);
        auto* output = static_cast<PulseOutput*>(self);
        guarded(output, [&] { output->fill(); });
    }

    static void onDrained(pa_stream* /*stream*/, int success, void* self) {
        auto* output = static_cast<PulseOutput*>(self);
        guarded(output, [&] {
            if (success && !std::exchange(output->ended, true)) output->source->outputFinished();
        });
    }

    /// Writes as much processed audio as the server wants and the utterance has.
    void fill() {
        if (!stream || pa_stream_get_state(stream) != PA_STREAM_READY || draining) return;
        size_t writable = pa_stream_writable_size(stream);
        while (writable >= sizeof(int16_t)) {
            void* data = nullptr;
            size_t bytes = writable;
            if (pa_stream_begin_write(stream, &data, &bytes) < 0 || !data) return;
            // Flag first, then look: a wake that comes after an empty pull is never lost.
            starved = true;
            const size_t got = source->pull(static_cast<int16_t*>(data), bytes / sizeof(int16_t));
            if (got == 0) {
                pa_stream_cancel_write(stream);
                break;
            }
            starved = false;
            pa_stream_write(stream, data, got * sizeof(int16_t), nullptr, 0, PA_SEEK_RELATIVE);
            writable -= got * sizeof(int16_t);
        }
        if (source->exhausted()) {
            draining = true;
            drainOperation = pa_stream_drain(stream, &PulseOutput::onDrained, this);
        }
    }

    const std::shared_ptr<AudioSource> source;
    pa_stream* stream = nullptr;
    int wakeFd = -1;
    pa_io_event* wakeEvent = nullptr;
    std::atomic<bool> starved{true};
    bool corked = false;                     // guarded by the main loop's lock
    bool draining = false;                   // main loop's thread only
    pa_operation* drainOperation = nullptr;  // kept so the destructor can cancel its callback
    bool ended = false;                      // main loop's thread only
};

}  // namespace

std::shared_ptr<PulseAudioSink> PulseAudioSink::shared() {
    static const auto sink = std::make_shared<PulseAudioSink>();
    return sink;
}

std::unique_ptr<AudioOutput> PulseAudioSink::open(int sampleRate,
                                                  std::shared_ptr<AudioSource> source,
                                                  QString* error) {
    PulseConnection& connection = PulseConnection::instance();
    pa_context* context = connection.lockReady(kConnectPatience, error);
    if (!context) return nullptr;
    auto output = std::make_unique<PulseOutput>(std::move(source));
    const bool started = output->start(context, sampleRate, error);
    connection.unlock();
    if (!started) return nullptr;
    return output;
}
