#pragma once

#include <QString>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct sf_private_tag;

/// Runs libsndfile's encoder on a thread of its own, fed through a short queue, so that
/// encoding (the costly part of MP3 and Opus) overlaps with making and converting the audio.
/// While it runs, it alone touches the file; once finish() or stop() returns, the file is the
/// caller's again. Every method is the caller's, from one thread.
class EncoderThread {
public:
    /// Called on the encoder's thread: why a write failed, and what to do after each block.
    struct Hooks {
        std::function<QString()> reason;
        std::function<void()> written;
    };

    EncoderThread(sf_private_tag* sndfile, Hooks hooks);
    /// Stops, dropping what is still queued.
    ~EncoderThread();

    /// Queues a block, waiting while the queue is full. False once a write has failed.
    bool encode(std::vector<int16_t> samples);
    bool encode(std::vector<float> samples);
    /// Encodes everything queued and stops. False when a write failed.
    bool finish();
    /// Stops at once; what is queued is dropped.
    void stop();
    /// Why a write failed; empty while none has.
    QString failure() const;

    EncoderThread(const EncoderThread&) = delete;
    EncoderThread& operator=(const EncoderThread&) = delete;

private:
    struct Block {
        std::vector<int16_t> pcm;
        std::vector<float> converted;
    };

    bool queue(Block block);
    void end(bool dropQueued);
    void run();
    bool write(const Block& block);
    void fail(QString why) noexcept;

    sf_private_tag* const sndfile;
    const Hooks hooks;

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<Block> blocks;
    bool ending = false;
    bool hasFailed = false;
    QString failed;

    std::thread thread;  // last: starts once everything above is ready
};
