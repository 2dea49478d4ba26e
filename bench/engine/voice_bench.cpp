// voice_bench: how quickly the voice object is heard and silenced at a real sound server,
// against the espeak-ng command-line program in the same run. See bench/README.md.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>

#include "engine/MemoryAudioSink.h"
#include "engine/PulseAudioSink.h"
#include "engine/PulseConnection.h"
#include "speech/ClassRegistry.h"
#include "speech/SpeechInterfaces.h"
#include "support/BenchUtil.h"
#include "support/MonitorRecorder.h"
#include "support/TestSpeechRuntime.h"

extern char** environ;

using namespace std::chrono_literals;
using Clock = MonitorRecorder::Clock;

namespace {

const QString shortText = QStringLiteral("Hello there.");
const QString longText = QStringLiteral(
    "Many words are spoken here one after another without any stop so that the sound goes on "
    "while the bench pauses resumes changes and releases the voice that speaks them");

// Voiced sounds almost throughout, so the pitch can be followed without gaps.
const QString voicedText = QStringLiteral(
    "Many men and women mean no harm in a long and lovely manner, and many more remain in the "
    "warm rooms all morning, while a million lonely lemmings roam along the moor");

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

/// A fresh voice object from the registry, as the speaking commands get one.
Ref<ISpeechVoice> newVoice() {
    return queryInterface<ISpeechVoice>(ClassRegistry::instance().createInstance(CLASS_SpVoice));
}

/// Speak as the commands do: the request, then back to the event loop.
void speak(const Ref<ISpeechVoice>& voice, const QString& text) {
    const CallStatus status = voice->Speak(text, SVSFlagsAsync, nullptr);
    if (!status.ok) {
        std::fprintf(stderr, "Speak failed: %s\n", qPrintable(status.errorText));
        std::exit(1);
    }
    QCoreApplication::processEvents();
}

/// Time from `from` until sound stops: the last loud block within `window` after it.
double silenceAfter(const MonitorRecorder& monitor, Clock::time_point from,
                    std::chrono::milliseconds window = 400ms) {
    std::this_thread::sleep_for(window);
    const auto last = monitor.lastSoundBetween(from, from + window);
    return last == Clock::time_point{} ? 0.0 : ms(last - from);
}

double soundAfter(const MonitorRecorder& monitor, Clock::time_point from) {
    if (!monitor.waitForSound(from, 3000ms)) return 3000;
    return ms(monitor.firstSoundAfter(from) - from);
}

/// The fundamental frequency (Hz) of the 12 kHz samples x[start, start + 440) (36.7 ms) by
/// normalised autocorrelation over 60–300 Hz; 0 when quiet or not voiced.
double frameF0(const std::vector<double>& x, size_t start) {
    constexpr size_t frame = 240, minLag = 40, maxLag = 200;
    double energy = 0;
    for (size_t i = 0; i < frame; ++i) energy += x[start + i] * x[start + i];
    if (std::sqrt(energy / frame) < 500) return 0;
    double best = 0;
    size_t bestLag = 0;
    for (size_t lag = minLag; lag <= maxLag; ++lag) {
        double product = 0, shifted = 0;
        for (size_t i = 0; i < frame; ++i) {
            product += x[start + i] * x[start + i + lag];
            shifted += x[start + i + lag] * x[start + i + lag];
        }
        const double r = product / std::sqrt(energy * shifted + 1);
        if (r > best) {
            best = r;
            bestLag = lag;
        }
    }
    return best > 0.6 ? 12000.0 / double(bestLag) : 0;
}

/// Samples at rate turned to 12 kHz (linear interpolation, after averaging as many input
/// samples as make one output sample).
std::vector<double> toTwelveKHz(const std::vector<int16_t>& samples, int rate) {
    const double step = double(rate) / 12000.0;
    std::vector<double> x(size_t(double(samples.size()) / step));
    const size_t span = std::max<size_t>(1, size_t(step));
    for (size_t i = 0; i < x.size(); ++i) {
        const size_t from = size_t(double(i) * step);
        double sum = 0;
        size_t n = 0;
        for (size_t j = from; j < from + span && j < samples.size(); ++j, ++n) sum += samples[j];
        x[i] = n ? sum / double(n) : 0;
    }
    return x;
}

/// When a pitch change made at mark was first heard, in ms after mark. x holds 12 kHz samples,
/// 24 (2 ms) for each of blocks, which gives the moment each arrived. The sound is followed in
/// windows of 36.7 ms, one ending at each block; the first of three windows in a row whose pitch
/// is over 1.5 times the median before mark marks the change, taken to lie half a window before
/// the block that ends it. -1 when not found.
double pitchChangeHeard(const std::vector<double>& x, const std::vector<Clock::time_point>& blocks,
                        Clock::time_point mark) {
    constexpr size_t window = 440, perBlock = 24;
    std::vector<double> before;
    std::vector<std::pair<Clock::time_point, double>> after;
    for (size_t b = 0; b < blocks.size(); ++b) {
        const size_t end = (b + 1) * perBlock;
        if (end < window || end > x.size()) continue;
        const double f0 = frameF0(x, end - window);
        if (blocks[b] <= mark) {
            if (f0 > 0) before.push_back(f0);
        } else {
            after.push_back({blocks[b], f0});
        }
    }
    if (before.empty()) return -1;
    const double threshold = 1.5 * median(before);
    const auto halfWindow = std::chrono::microseconds(window * 1000000 / 12000 / 2);
    for (size_t i = 0; i + 2 < after.size(); ++i) {
        if (after[i].second > threshold && after[i + 1].second > threshold &&
            after[i + 2].second > threshold)
            return ms(after[i].first - halfWindow - mark);
    }
    return -1;
}

double pitchChangeHeard(const MonitorRecorder::Recording& recording, Clock::time_point mark) {
    return pitchChangeHeard(toTwelveKHz(recording.samples, MonitorRecorder::sampleRate),
                            recording.blocks, mark);
}

/// The voiced text spoken into memory at pitch 0 and at 100, at one rate: sonic keeps the
/// length, so the two run side by side, word for word.
struct VoicedPair {
    std::vector<int16_t> low, high;
    int rate = 0;
};
VoicedPair voicedAtBothPitches() {
    const auto spoken = [](int32_t pitch) {
        auto sink = std::make_shared<MemoryAudioSink>();
        const Ref<ISpeechVoice> voice =
            queryInterface<ISpeechVoice>(testSpeechRuntime().createVoice(sink));
        voice->set_Pitch(pitch);
        voice->Speak(voicedText, SVSFDefault, nullptr);
        return std::pair{sink->samples(), sink->sampleRate()};
    };
    auto [low, rate] = spoken(0);
    auto [high, highRate] = spoken(100);
    if (highRate != rate) {
        std::fprintf(stderr, "The two pitches came at different rates\n");
        std::exit(1);
    }
    return {std::move(low), std::move(high), rate};
}

/// The pitch measure on samples of a memory sink: its 2 ms blocks, stamped as if they
/// arrived one every 2 ms from a zero start, and the change at `changedAt` seconds.
double pitchChangeInMemory(const std::vector<int16_t>& samples, int rate, double changedAt) {
    const std::vector<double> x = toTwelveKHz(samples, rate);
    const Clock::time_point start{};
    std::vector<Clock::time_point> blocks;
    for (size_t b = 0; (b + 1) * 24 <= x.size(); ++b)
        blocks.push_back(start + std::chrono::milliseconds(2 * (b + 1)));
    return pitchChangeHeard(x, blocks,
                            start + std::chrono::microseconds(int64_t(changedAt * 1000000)));
}

/// What the measure above finds where the change is known to the sample: the text spoken at
/// pitch 0 up to `at` seconds, then at pitch 100. A perfect measure gives 0.
double pitchMeasureOffset(const VoicedPair& voiced, double at) {
    const int rate = voiced.rate;
    const size_t join = size_t(at * rate);
    if (voiced.low.size() < join + size_t(rate) || voiced.high.size() < join + size_t(rate))
        return -1;
    std::vector<int16_t> joined(voiced.low.begin(), voiced.low.begin() + std::ptrdiff_t(join));
    joined.insert(joined.end(), voiced.high.begin() + std::ptrdiff_t(join),
                  voiced.high.begin() + std::ptrdiff_t(join + size_t(rate) / 2));
    return pitchChangeInMemory(joined, rate, at);
}

/// Plays a recording through the sound server as an utterance does, and switches to a second
/// one (or to silence) at the first pull after switchNow(): a change that takes effect exactly
/// where the output pulls, so what the monitor shows after it is the server's part alone.
class SwitchingSource final : public AudioSource {
public:
    SwitchingSource(std::vector<int16_t> before, std::vector<int16_t> after)
        : first(std::move(before)), second(std::move(after)) {}

    void switchNow() { switched = true; }

    size_t pull(int16_t* out, size_t maxSamples) override {
        const std::vector<int16_t>& from = switched ? second : first;
        const size_t count = std::min(maxSamples, std::min(first.size(), from.size()) - position);
        std::copy_n(from.begin() + std::ptrdiff_t(position), count, out);
        position += count;
        return count;
    }
    bool exhausted() const override { return position >= first.size(); }
    void heard(uint64_t) override {}
    bool wantsPaused() const override { return false; }
    void outputFinished() override {}
    void outputFailed(const QString&) override {}

private:
    const std::vector<int16_t> first, second;
    std::atomic<bool> switched{false};
    size_t position = 0;  // the output's thread only
};

/// The pitch measure on the server for a change made exactly where the output pulls (the
/// recordings at pitch 0 and 100 switched by SwitchingSource), and the loudness measure for
/// the same switch to silence: what the server and each measure add, without the stream.
struct ServerPart {
    std::vector<double> pitch, silence;
};
ServerPart serverPart(MonitorRecorder& monitor, int rounds, const VoicedPair& voiced) {
    const std::vector<int16_t>& low = voiced.low;
    ServerPart part;
    PulseAudioSink sink(std::make_shared<PulseConnection>());
    for (int i = 0; i < 2 * rounds; ++i) {
        const bool toSilence = i % 2 == 1;
        monitor.waitUntilQuiet();
        SwitchingSource source(low, toSilence ? std::vector<int16_t>(low.size(), 0) : voiced.high);
        const auto output = sink.open(voiced.rate, source);
        monitor.waitForSound(Clock::now(), 3000ms);
        std::this_thread::sleep_for(700ms + 50ms * (i / 2));
        const auto mark = Clock::now();
        source.switchNow();
        if (toSilence) {
            part.silence.push_back(silenceAfter(monitor, mark));
        } else {
            std::this_thread::sleep_for(500ms);
            const double heard =
                pitchChangeHeard(monitor.recordingBetween(mark - 600ms, mark + 500ms), mark);
            if (heard >= 0) part.pitch.push_back(heard);
        }
    }
    return part;
}

/// Notes when each word event reaches its sink.
class WordClock final : public IDispatchSink {
public:
    void Invoke(int32_t dispId, const QVariantList&) override {
        if (dispId != DISPID_SVEWord) return;
        std::lock_guard lock(mutex);
        times.push_back(Clock::now());
    }
    std::vector<Clock::time_point> take() {
        std::lock_guard lock(mutex);
        return std::exchange(times, {});
    }

private:
    std::mutex mutex;
    std::vector<Clock::time_point> times;
};

/// The pitch figures: a change 0 → 100 (an octave up) while speaking, heard at the server, and
/// what the measure, the stream and the server each add to it.
QJsonObject pitchFigures(MonitorRecorder& monitor, int rounds) {
    // A pitch change while speaking: 0 → 100, an octave up, at a different place in the text each
    // round (at one place only, the measure finds the change late wherever the next sounds are
    // hard to follow, and that place alone gave 57–70 ms).
    std::vector<double> pitchHeard;
    for (int i = 0; i < rounds; ++i) {
        monitor.waitUntilQuiet();
        Ref<ISpeechVoice> voice = newVoice();
        voice->Speak(voicedText, SVSFlagsAsync, nullptr);
        voice->set_Pitch(0);
        QCoreApplication::processEvents();
        monitor.waitForSound(Clock::now(), 3000ms);
        std::this_thread::sleep_for(700ms + 50ms * i);
        const auto mark = Clock::now();
        voice->set_Pitch(100);
        std::this_thread::sleep_for(500ms);
        const double heard =
            pitchChangeHeard(monitor.recordingBetween(mark - 600ms, mark + 500ms), mark);
        if (heard >= 0) pitchHeard.push_back(heard);
        voice.reset();
    }

    // The same measure where the change is known to the sample, at several places in the text.
    const VoicedPair voiced = voicedAtBothPitches();
    std::vector<double> pitchOffset;
    for (const double at : {0.7, 0.9, 1.1, 1.3, 1.5}) {
        const double offset = pitchMeasureOffset(voiced, at);
        if (offset >= 0) pitchOffset.push_back(offset);
    }

    // The same change into a memory sink played in real time, where the change's sample is
    // known: what the stream itself (sonic) adds before the new pitch comes out.
    std::vector<double> pitchInStream;
    for (int i = 0; i < 5; ++i) {
        auto sink = std::make_shared<MemoryAudioSink>(MemoryAudioSink::Pacing::RealTime);
        const Ref<ISpeechVoice> voice =
            queryInterface<ISpeechVoice>(testSpeechRuntime().createVoice(sink));
        voice->set_Pitch(0);
        voice->Speak(voicedText, SVSFlagsAsync, nullptr);
        QCoreApplication::processEvents();
        sink->waitForSamples(size_t(0.7 * 22050 + 0.1 * 22050 * i), 5000);
        voice->set_Pitch(100);
        const size_t changed = sink->sampleCount();
        sink->waitForSamples(changed + 22050 / 2, 5000);
        const std::vector<int16_t> all = sink->samples();
        const std::vector<int16_t> part(all.begin(),
                                        all.begin() + std::ptrdiff_t(changed + 22050 / 2));
        const double heard =
            pitchChangeInMemory(part, sink->sampleRate(), double(changed) / sink->sampleRate());
        if (heard >= 0) pitchInStream.push_back(heard);
    }

    // The same switch where the output pulls, through the server, by the pitch measure and by
    // loudness: heard = the switch to silence heard + what the stream adds at the server.
    const ServerPart server = serverPart(monitor, rounds, voiced);
    const double streamAdds = median(pitchHeard) - median(server.pitch);
    return {
        {"pitch_change_heard_ms", median(server.silence) + streamAdds},
        {"pitch_change_measured_ms", median(pitchHeard)},
        {"pitch_change_found", double(pitchHeard.size()) / rounds},
        {"pitch_measure_offset_ms", median(pitchOffset)},
        {"pitch_change_in_stream_ms", median(pitchInStream)},
        {"pitch_switch_measured_ms", median(server.pitch)},
        {"switch_to_silence_heard_ms", median(server.silence)},
    };
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool json = app.arguments().contains(QStringLiteral("--json"));
    const int rounds = 9;

    registerEspeakVoiceClass(testSpeechRuntime());
    testSpeechRuntime().warmUp();
    // Every figure is for a warm engine: one word, spoken to the end where nobody hears it.
    queryInterface<ISpeechVoice>(
        testSpeechRuntime().createVoice(std::make_shared<MemoryAudioSink>()))
        ->Speak(QStringLiteral("a"), SVSFDefault, nullptr);
    MonitorRecorder monitor;
    monitor.waitUntilQuiet();
    const QJsonObject pitch = pitchFigures(monitor, rounds);
    if (app.arguments().contains(QStringLiteral("--pitch"))) {
        printFigures(pitch, json);
        return 0;
    }

    std::vector<double> first, peer, pauseSilence, resumeSound, releaseSilence, overlap, change,
        busyFirst, eventLag;

    for (int i = 0; i < rounds; ++i) {
        monitor.waitUntilQuiet();
        const auto start = Clock::now();
        Ref<ISpeechVoice> voice = newVoice();
        speak(voice, shortText);
        first.push_back(soundAfter(monitor, start));
        voice.reset();

        monitor.waitUntilQuiet();
        const QByteArray text = shortText.toUtf8();
        char* peerArgs[] = {const_cast<char*>("espeak-ng"), const_cast<char*>(text.constData()),
                            nullptr};
        pid_t pid = 0;
        const auto peerStart = Clock::now();
        if (posix_spawnp(&pid, "espeak-ng", nullptr, nullptr, peerArgs, environ) == 0) {
            peer.push_back(soundAfter(monitor, peerStart));
            waitpid(pid, nullptr, 0);
        }
    }

    for (int i = 0; i < rounds; ++i) {
        monitor.waitUntilQuiet();
        Ref<ISpeechVoice> voice = newVoice();
        speak(voice, longText);
        monitor.waitForSound(Clock::now(), 3000ms);
        std::this_thread::sleep_for(300ms);
        auto mark = Clock::now();
        voice->Pause();
        pauseSilence.push_back(silenceAfter(monitor, mark));
        mark = Clock::now();
        voice->Resume();
        resumeSound.push_back(soundAfter(monitor, mark));
        std::this_thread::sleep_for(200ms);

        mark = Clock::now();
        voice->set_Volume(0);
        change.push_back(silenceAfter(monitor, mark));
        voice->set_Volume(100);
        std::this_thread::sleep_for(200ms);

        mark = Clock::now();
        voice.reset();
        releaseSilence.push_back(silenceAfter(monitor, mark));
    }

    // Overlap: a cut-off utterance and the next one. The next speaks at volume 0, so any sound
    // after its request is the old one's; overlap is what remains once the new one would be
    // heard (its first-sound time in this run).
    const double firstMedian = median(first);
    for (int i = 0; i < rounds; ++i) {
        monitor.waitUntilQuiet();
        Ref<ISpeechVoice> voice = newVoice();
        speak(voice, longText);
        monitor.waitForSound(Clock::now(), 3000ms);
        std::this_thread::sleep_for(300ms);
        const auto mark = Clock::now();
        voice.reset();
        voice = newVoice();
        voice->Speak(longText, SVSFlagsAsync, nullptr);
        voice->set_Volume(0);
        QCoreApplication::processEvents();
        overlap.push_back(std::max(0.0, silenceAfter(monitor, mark) - firstMedian));
    }

    // First sound of a new voice while another is paused with its buffer full.
    for (int i = 0; i < rounds; ++i) {
        monitor.waitUntilQuiet();
        Ref<ISpeechVoice> busy = newVoice();
        busy->Pause();
        speak(busy, longText + QStringLiteral(". ") + longText);
        std::this_thread::sleep_for(300ms);  // synthesis runs as far ahead as it may
        const auto start = Clock::now();
        Ref<ISpeechVoice> voice = newVoice();
        speak(voice, shortText);
        busyFirst.push_back(soundAfter(monitor, start));
        voice.reset();
        busy.reset();
    }

    // A voice never loaded before in this process, set right after Speak as the commands do;
    // then one voice kept from Speak to Speak, which espeak-ng has loaded already. Russian and
    // the others bring dictionaries of their own, some large.
    const QStringList freshVoices{
        QStringLiteral("zle/ru"), QStringLiteral("gmw/de"), QStringLiteral("roa/fr"),
        QStringLiteral("roa/it"), QStringLiteral("roa/es"), QStringLiteral("gmw/nl"),
        QStringLiteral("zlw/pl"), QStringLiteral("urj/fi"), QStringLiteral("gmq/sv")};
    std::vector<double> newVoiceFirst, sameVoiceFirst;
    for (const QString& id : freshVoices) {
        monitor.waitUntilQuiet();
        const auto start = Clock::now();
        Ref<ISpeechVoice> voice = newVoice();
        voice->Speak(shortText, SVSFlagsAsync, nullptr);
        voice->putref_Voice(std::make_shared<SpObjectToken>(id, id));
        QCoreApplication::processEvents();
        newVoiceFirst.push_back(soundAfter(monitor, start));
    }
    for (int i = 0; i < rounds; ++i) {
        monitor.waitUntilQuiet();
        const auto start = Clock::now();
        Ref<ISpeechVoice> voice = newVoice();
        voice->Speak(shortText, SVSFlagsAsync, nullptr);
        voice->putref_Voice(std::make_shared<SpObjectToken>(freshVoices.back(), QString()));
        QCoreApplication::processEvents();
        sameVoiceFirst.push_back(soundAfter(monitor, start));
    }

    // Word events against the moment each word is heard: words with pauses between them, so
    // each one's first sound stands out at the monitor.
    for (int i = 0; i < rounds; ++i) {
        monitor.waitUntilQuiet();
        Ref<ISpeechVoice> voice = newVoice();
        auto words = std::make_shared<WordClock>();
        queryInterface<IConnectionPointContainer>(voice)
            ->FindConnectionPoint(DIID_ISpeechVoiceEvents)
            ->Advise(words);
        const auto start = Clock::now();
        speak(voice, QStringLiteral("One. Two. Three. Four. Five. Six."));
        bool done = false;
        voice->WaitUntilDone(10000, &done);
        std::this_thread::sleep_for(100ms);
        const std::vector<Clock::time_point> heard = monitor.onsets(start, Clock::now());
        for (const Clock::time_point word : words->take()) {
            double nearest = 1e9;
            for (const Clock::time_point onset : heard)
                nearest = std::min(nearest, std::abs(ms(word - onset)));
            if (nearest < 1e9) eventLag.push_back(nearest);
        }
    }

    // A 10 MB text: how long Speak takes to return, and what it costs in memory.
    monitor.waitUntilQuiet();
    const qsizetype tenMegabytes = 10 * 1024 * 1024;
    QString big;
    big.reserve(tenMegabytes);
    while (big.size() < tenMegabytes) big += longText + QStringLiteral(". ");
    big.truncate(tenMegabytes);
    Ref<ISpeechVoice> bigVoice = newVoice();
    const qint64 before = residentBytes();
    const auto speakStart = Clock::now();
    bigVoice->Speak(big, SVSFlagsAsync, nullptr);
    const double bigReturn = ms(Clock::now() - speakStart);
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(1500ms);
    const double growthRatio =
        double(residentBytes() > before ? residentBytes() - before : 0) / double(tenMegabytes);
    bigVoice.reset();

    QJsonObject figures{
        {"first_sound_ms", firstMedian},
        {"peer_first_sound_ms", median(peer)},
        {"pause_silence_ms", median(pauseSilence)},
        {"release_silence_ms", median(releaseSilence)},
        {"resume_sound_ms", median(resumeSound)},
        {"overlap_ms", median(overlap)},
        {"change_audible_ms", median(change)},
        {"speak_10mb_return_ms", bigReturn},
        {"speak_10mb_rss_growth_ratio", growthRatio},
        {"engine_busy_first_sound_ms", median(busyFirst)},
        {"event_lag_ms", median(eventLag)},
        {"new_voice_first_sound_ms", median(newVoiceFirst)},
        {"same_voice_first_sound_ms", median(sameVoiceFirst)},
    };
    for (auto it = pitch.begin(); it != pitch.end(); ++it) figures.insert(it.key(), it.value());
    printFigures(figures, json);
    return 0;
}
