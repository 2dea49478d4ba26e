#include "engine/PulseAudioSink.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>
#include <pulse/timeval.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QCoreApplication>  // translate() is thread-safe, so engine threads may call it
#include <atomic>
#include <chrono>

#include "engine/PulseConnection.h"

namespace {

using Clock = std::chrono::steady_clock;

// Target latency of a stream: small, so pause, release and changes are heard at once.
constexpr int kTargetLatencyMs = 30;
// How often a stream looks at its clock: what the listener heard, and whether the server
// still takes audio.
constexpr pa_usec_t kTickUsec = 4 * PA_USEC_PER_MSEC;
// A server that does not connect, or takes no audio, for this long has stopped answering.
constexpr auto kConnectTimeout = std::chrono::seconds(5);
constexpr auto kStallTimeout = std::chrono::seconds(3);

QString serverText(pa_context* context) {
    return QString::fromUtf8(pa_strerror(pa_context_errno(context)));
}

/// One utterance's stream, a small state machine of its own. Everything but the constructor,
/// open(), the destructor, followPause() and wake() runs on the main loop's thread.
class PulseOutput final : public AudioOutput {
public:
    PulseOutput(std::shared_ptr<PulseConnection> sharedConnection, AudioSource& pullFrom,
                int rateHz)
        : connection(std::move(sharedConnection)), source(pullFrom), sampleRate(rateHz) {}

    /// Starts connecting (or streaming at once, when the connection is ready).
    void open() {
        connection->lock();
        openedAt = progressAt = Clock::now();
        guarded([&] {
            pa_mainloop_api* api = connection->api();
            if (!api) {
                QString error;
                connection->ensureConnectingLocked(&error);
                fail(QCoreApplication::translate("Engine", "Cannot connect to the sound server: %1")
                         .arg(error));
                return;
            }
            wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
            if (wakeFd >= 0)
                wakeEvent = api->io_new(api, wakeFd, PA_IO_EVENT_INPUT, &PulseOutput::onWake, this);
            timer = api->time_new(api, nullptr, &PulseOutput::onTick, this);
            scheduleTick();
            if (wakeFd < 0 || !wakeEvent || !timer) {
                fail(QCoreApplication::translate("Engine",
                                                 "Cannot open a sound stream: out of resources"));
                return;
            }
            QString error;
            follow(connection->ensureConnectingLocked(&error), error);
        });
        connection->unlock();
    }

    ~PulseOutput() override {
        connection->lock();
        pa_mainloop_api* api = connection->api();
        if (listener) connection->unlistenLocked(listener);
        if (timer) api->time_free(timer);
        if (wakeEvent) api->io_free(wakeEvent);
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
        connection->unlock();
        if (wakeFd >= 0) close(wakeFd);
    }

    void followPause() override {
        connection->lock();
        guarded([&] {
            corked = source.wantsPaused();
            progressAt = Clock::now();
            if (stream && pa_stream_get_state(stream) == PA_STREAM_READY)
                if (pa_operation* op = pa_stream_cork(stream, corked ? 1 : 0, nullptr, nullptr))
                    pa_operation_unref(op);
        });
        connection->unlock();
    }

    void wake() override {
        // Lock-free: the main loop's thread picks this up and writes what it can.
        if (starved.exchange(false) && wakeFd >= 0) eventfd_write(wakeFd, 1);
    }

private:
    enum class Phase { Connecting, Opening, Streaming, Draining, Ended };

    /// Runs work with the loop locked; nothing may unwind into the sound library's C code, so a
    /// failure (out of memory) ends the utterance instead.
    template <typename Work>
    void guarded(Work&& work) noexcept {
        try {
            work();
        } catch (...) {
            try {
                fail(QCoreApplication::translate("Engine",
                                                 "The sound output failed: out of memory"));
            } catch (...) {
            }
        }
    }

    void fail(const QString& reason) {
        if (std::exchange(phase, Phase::Ended) == Phase::Ended) return;
        source.outputFailed(reason);
    }

    /// Streams once the connection is ready, or fails with it. Only open() asks for an attempt:
    /// a listener merely follows the one under way.
    void follow(PulseConnection::Readiness readiness, const QString& error) {
        if (phase != Phase::Connecting) return;
        switch (readiness) {
            case PulseConnection::Readiness::Ready:
                if (listener) connection->unlistenLocked(std::exchange(listener, 0));
                createStream(connection->contextLocked());
                break;
            case PulseConnection::Readiness::Connecting:
                if (!listener)
                    listener = connection->listenLocked([this] {
                        guarded([&] {
                            QString why;
                            follow(connection->readinessLocked(&why), why);
                        });
                    });
                break;
            case PulseConnection::Readiness::Failed:
                if (listener) connection->unlistenLocked(std::exchange(listener, 0));
                fail(QCoreApplication::translate("Engine", "Cannot connect to the sound server: %1")
                         .arg(error));
                break;
        }
    }

    void createStream(pa_context* context) {
        phase = Phase::Opening;
        const pa_sample_spec format{PA_SAMPLE_S16NE, uint32_t(sampleRate), 1};
        stream = pa_stream_new(context, "Speech", &format, nullptr);
        if (!stream) {
            fail(QCoreApplication::translate("Engine", "Cannot open a sound stream: %1")
                     .arg(serverText(context)));
            return;
        }
        pa_stream_set_state_callback(stream, &PulseOutput::onState, this);
        pa_stream_set_write_callback(stream, &PulseOutput::onWritable, this);

        pa_buffer_attr attr;
        attr.maxlength = uint32_t(-1);
        attr.tlength = uint32_t(pa_usec_to_bytes(kTargetLatencyMs * PA_USEC_PER_MSEC, &format));
        attr.prebuf = uint32_t(-1);
        attr.minreq = uint32_t(-1);
        attr.fragsize = uint32_t(-1);
        corked = source.wantsPaused();
        const auto flags =
            pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING |
                              PA_STREAM_AUTO_TIMING_UPDATE | (corked ? PA_STREAM_START_CORKED : 0));
        if (pa_stream_connect_playback(stream, nullptr, &attr, flags, nullptr, nullptr) < 0)
            fail(QCoreApplication::translate("Engine", "Cannot open a sound stream: %1")
                     .arg(serverText(context)));
    }

    static void onState(pa_stream* stream, void* self) {
        auto* output = static_cast<PulseOutput*>(self);
        output->guarded([&] { output->streamChanged(stream); });
    }

    void streamChanged(pa_stream* changed) {
        switch (pa_stream_get_state(changed)) {
            case PA_STREAM_READY:
                if (phase != Phase::Opening) break;
                phase = Phase::Streaming;
                progressAt = Clock::now();
                if (corked != source.wantsPaused()) {
                    corked = !corked;
                    if (pa_operation* op =
                            pa_stream_cork(changed, corked ? 1 : 0, nullptr, nullptr))
                        pa_operation_unref(op);
                }
                fill();
                break;
            case PA_STREAM_FAILED:
                fail(QCoreApplication::translate("Engine", "The sound server stopped playing: %1")
                         .arg(serverText(pa_stream_get_context(changed))));
                break;
            default:
                break;
        }
    }

    static void onWritable(pa_stream* /*stream*/, size_t /*bytes*/, void* self) {
        auto* output = static_cast<PulseOutput*>(self);
        output->guarded([&] { output->fill(); });
    }

    static void onWake(pa_mainloop_api* /*api*/, pa_io_event* /*event*/, int fd,
                       pa_io_event_flags_t /*flags*/, void* self) {
        eventfd_t value;
        eventfd_read(fd, &value);
        auto* output = static_cast<PulseOutput*>(self);
        output->guarded([&] {
            output->progressAt = Clock::now();  // new audio: the stall clock starts now
            output->fill();
        });
    }

    static void onDrained(pa_stream* /*stream*/, int success, void* self) {
        auto* output = static_cast<PulseOutput*>(self);
        output->guarded([&] { output->drained(success != 0); });
    }

    void drained(bool success) {
        if (drainOperation) {
            pa_operation_unref(drainOperation);
            drainOperation = nullptr;
        }
        if (phase != Phase::Draining) return;
        if (!success) {
            fail(QCoreApplication::translate("Engine", "The sound server stopped playing: %1")
                     .arg(serverText(pa_stream_get_context(stream))));
            return;
        }
        phase = Phase::Ended;
        source.heard(written);
        source.outputFinished();
    }

    static void onTick(pa_mainloop_api* /*api*/, pa_time_event* /*event*/,
                       const struct timeval* /*when*/, void* self) {
        auto* output = static_cast<PulseOutput*>(self);
        output->guarded([&] { output->tick(); });
        output->scheduleTick();
    }

    void scheduleTick() {
        if (!timer || phase == Phase::Ended) return;
        struct timeval when;
        pa_timeval_add(pa_gettimeofday(&when), kTickUsec);
        connection->api()->time_restart(timer, &when);
    }

    void tick() {
        const Clock::time_point now = Clock::now();
        switch (phase) {
            case Phase::Connecting:
            case Phase::Opening:
                if (now - openedAt > kConnectTimeout)
                    fail(QCoreApplication::translate(
                        "Engine",
                        "Cannot connect to the sound server: The sound server "
                        "does not answer"));
                return;
            case Phase::Streaming:
            case Phase::Draining: {
                pa_usec_t played = 0;
                if (pa_stream_get_time(stream, &played) >= 0) {
                    const uint64_t samples = played * uint64_t(sampleRate) / PA_USEC_PER_SEC;
                    source.heard(std::min(samples, written));
                }
                // Audio is waiting and the stream is not paused, yet the server takes none.
                const bool expectsProgress = !corked && (!starved || phase == Phase::Draining);
                if (!expectsProgress) progressAt = now;
                if (now - progressAt > kStallTimeout)
                    fail(QCoreApplication::translate("Engine",
                                                     "The sound server stopped answering"));
                return;
            }
            case Phase::Ended:
                return;
        }
    }

    /// Writes as much processed audio as the server wants and the utterance has.
    void fill() {
        if (phase != Phase::Streaming) return;
        size_t writable = pa_stream_writable_size(stream);
        while (writable >= sizeof(int16_t)) {
            void* data = nullptr;
            size_t bytes = writable;
            if (pa_stream_begin_write(stream, &data, &bytes) < 0 || !data) return;
            // Flag first, then look: a wake that comes after an empty pull is never lost.
            starved = true;
            const size_t got = source.pull(static_cast<int16_t*>(data), bytes / sizeof(int16_t));
            if (got == 0) {
                pa_stream_cancel_write(stream);
                break;
            }
            starved = false;
            progressAt = Clock::now();
            pa_stream_write(stream, data, got * sizeof(int16_t), nullptr, 0, PA_SEEK_RELATIVE);
            written += got;
            writable -= got * sizeof(int16_t);
        }
        if (source.exhausted()) {
            phase = Phase::Draining;
            progressAt = Clock::now();
            drainOperation = pa_stream_drain(stream, &PulseOutput::onDrained, this);
        }
    }

    const std::shared_ptr<PulseConnection> connection;
    AudioSource& source;
    const int sampleRate;
    std::atomic<bool> starved{true};
    int wakeFd = -1;
    // Below: guarded by the main loop's lock.
    Phase phase = Phase::Connecting;
    pa_stream* stream = nullptr;
    pa_io_event* wakeEvent = nullptr;
    pa_time_event* timer = nullptr;
    int listener = 0;
    bool corked = false;
    pa_operation* drainOperation = nullptr;  // kept so the destructor can cancel its callback
    uint64_t written = 0;                    // samples handed to the server
    Clock::time_point openedAt;
    Clock::time_point progressAt;  // the last time the server took audio (or needed none)
};

}  // namespace

PulseAudioSink::PulseAudioSink(std::shared_ptr<PulseConnection> sharedConnection)
    : connection(std::move(sharedConnection)) {}

std::unique_ptr<AudioOutput> PulseAudioSink::open(int sampleRate, AudioSource& source) {
    auto output = std::make_unique<PulseOutput>(connection, source, sampleRate);
    output->open();
    return output;
}
