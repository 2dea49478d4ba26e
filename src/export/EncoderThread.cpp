/*
 * Moves blocks of samples from the caller's thread to one encoding thread through a bounded queue.
 * One mutex guards the queue and the flags, and one condition variable serves both directions:
 * room for the producer, work or the end for the encoder. finish() and stop() share end(), which
 * joins the thread after the queue was encoded or dropped.
 */
#include "export/EncoderThread.h"

#include <sndfile.h>

namespace {

// Blocks waiting for the encoder at most: a few seconds of audio, so memory stays small.
constexpr size_t kMaxQueuedBlocks = 8;

}  // namespace

EncoderThread::EncoderThread(sf_private_tag* openFile, Hooks threadHooks)
    : sndfile(openFile), hooks(std::move(threadHooks)), thread([this] { run(); }) {}

EncoderThread::~EncoderThread() {
    stop();
}

bool EncoderThread::encode(std::vector<int16_t> samples) {
    return queue({std::move(samples), {}});
}

bool EncoderThread::encode(std::vector<float> samples) {
    return queue({{}, std::move(samples)});
}

bool EncoderThread::queue(Block block) {
    std::unique_lock lock(mutex);
    // With 8 blocks waiting this sleeps until the encoder takes one. A failure wakes it too, since
    // no room would ever be made after the encoder has left.
    changed.wait(lock, [&] { return blocks.size() < kMaxQueuedBlocks || hasFailed; });
    if (hasFailed) return false;
    blocks.push_back(std::move(block));
    lock.unlock();
    changed.notify_all();
    return true;
}

bool EncoderThread::finish() {
    end(false);
    std::lock_guard lock(mutex);
    return !hasFailed;
}

void EncoderThread::stop() {
    end(true);
}

QString EncoderThread::failure() const {
    std::lock_guard lock(mutex);
    return failed;
}

void EncoderThread::end(bool dropQueued) {
    {
        std::lock_guard lock(mutex);
        ending = true;
        if (dropQueued) blocks.clear();
    }
    changed.notify_all();
    // Once joined, the thread is no longer joinable, so the destructor's stop() after finish()
    // does nothing here.
    if (thread.joinable()) thread.join();
}

void EncoderThread::run() {
    // Nothing may unwind out of the thread: running out of memory fails the file too.
    try {
        while (true) {
            Block block;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return !blocks.empty() || ending; });
                // Only an empty queue ends the loop: with 3 blocks left when finish() sets ending,
                // all 3 are still written first.
                if (blocks.empty()) return;
                block = std::move(blocks.front());
                blocks.pop_front();
            }
            changed.notify_all();  // room in the queue
            if (!write(block)) return fail(hooks.reason());
            hooks.written();
        }
    } catch (...) {
        fail(QStringLiteral("Out of memory"));
    }
}

void EncoderThread::fail(QString why) noexcept {
    {
        std::lock_guard lock(mutex);
        hasFailed = true;
        failed = std::move(why);
        blocks.clear();
    }
    changed.notify_all();
}

bool EncoderThread::write(const Block& block) {
    // A block carries one kind of samples, so an empty pcm means float. A short count is a
    // failure.
    if (!block.pcm.empty())
        return sf_write_short(sndfile, block.pcm.data(), sf_count_t(block.pcm.size())) ==
               sf_count_t(block.pcm.size());
    return sf_write_float(sndfile, block.converted.data(), sf_count_t(block.converted.size())) ==
           sf_count_t(block.converted.size());
}
