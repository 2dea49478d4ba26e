// export_bench: how fast speech is saved as audio files, against espeak-ng's own command line
// writing a WAV in the same run, what it costs in memory, and how quickly the window's Speak is
// heard while an export runs. See bench/README.md.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <thread>

#include "engine/MemoryAudioSink.h"
#include "export/SpeechExport.h"
#include "speech/ClassRegistry.h"
#include "speech/SpeechInterfaces.h"
#include "support/BenchUtil.h"
#include "support/MonitorRecorder.h"
#include "support/TestSpeechRuntime.h"

extern char** environ;

using namespace std::chrono_literals;

namespace {

/// Plain sentences of the kind people have read to them; the text is made of them.
const char* const kSentences[] = {
    "The old lighthouse keeper walked along the shore every morning before the sun came up.",
    "She wrote letters to her brother, who lived in a small town far to the north.",
    "When the rain stopped, the children ran outside to play in the puddles.",
    "Nobody knew how long the bridge had stood there, but it was older than the church.",
    "He poured a cup of tea, sat down by the window, and opened the newspaper.",
    "The train was late again, so the passengers waited on the cold platform.",
    "In the spring the whole valley turns green, and the river runs fast and high.",
    "Could you tell me where the nearest post office is?",
    "My grandmother kept a garden full of roses, beans and tall yellow sunflowers.",
    "The meeting lasted three hours, and nothing at all was decided.",
    "After dinner we played cards until the candles burned down.",
    "A small dog followed us all the way home from the market.",
    "The museum opens at ten o'clock and closes at half past five.",
    "Please remember to switch off the lights when you leave the office.",
    "The wind blew so hard that the fishing boats stayed in the harbour all week.",
    "I have never seen so many stars as on that night in the desert.",
    "The teacher asked the class to read the first chapter before Monday.",
    "They built the house themselves, one stone at a time, over seven summers.",
    "What a surprise it was to find the old photographs in the attic!",
    "The soup needs more salt, a little pepper, and another hour on the stove.",
    "Every evening the baker set aside two loaves for the family next door.",
    "The road climbs slowly through the forest and then drops down to the lake.",
    "If the weather holds, we will walk to the top of the hill tomorrow.",
    "He laughed, shook his head, and said that he had heard that story before.",
};

/// About `size` characters of English: paragraphs of three to six sentences, drawn in a fixed
/// pseudo-random order, so every run speaks the same text.
QString makeText(qsizetype size) {
    QString text;
    text.reserve(size + 200);
    uint32_t state = 12345;
    const auto next = [&state](uint32_t range) {
        state = state * 1664525u + 1013904223u;  // the classic LCG: the same on every machine
        return (state >> 16) % range;
    };
    const uint32_t count = sizeof kSentences / sizeof kSentences[0];
    while (text.size() < size) {
        const uint32_t sentences = 3 + next(4);
        for (uint32_t i = 0; i < sentences; ++i) {
            if (i > 0) text += u' ';
            text += QLatin1String(kSentences[next(count)]);
        }
        text += QStringLiteral("\n\n");
    }
    return text;
}

/// Runs a program to its end; its wall-clock time in ms, or -1 when it cannot.
double runProgram(std::vector<QByteArray> arguments) {
    std::vector<char*> argv;
    for (QByteArray& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const double start = monotonicMs();
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const double elapsed = monotonicMs() - start;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1;
}

/// Samples this process's resident memory every 5 ms while it lives: the highest growth.
class MemoryWatch {
public:
    MemoryWatch() : base(residentBytes()), thread([this] { run(); }) {}
    ~MemoryWatch() {
        stopping = true;
        thread.join();
    }
    double peakGrowthMiB() const { return double(peak.load() - base) / (1024.0 * 1024.0); }

private:
    void run() {
        while (!stopping) {
            const qint64 now = residentBytes();
            if (now > peak) peak = now;
            std::this_thread::sleep_for(5ms);
        }
    }

    const qint64 base;
    std::atomic<qint64> peak{base};
    std::atomic<bool> stopping{false};
    std::thread thread;
};

struct ExportRun {
    SpeechExportState outcome = SpeechExportState::Failed;
    QString message;
    double ms = 0;
    double cancelMs = 0;  // from cancel() to finished()
    double audioSeconds = 0;
    double memoryGrowthMiB = 0;
};

/// Saves text as path, and cancels it after cancelAfterMs when that is positive.
ExportRun exportFile(const QString& text, const QString& path, int cancelAfterMs = 0) {
    SpeechExport exporter(testSpeechRuntime().voiceMaker());
    ExportRun run;
    QEventLoop loop;
    QObject::connect(&exporter, &SpeechExport::progressed,
                     [&](SpeechExportProgress p) { run.audioSeconds = p.secondsWritten; });
    QObject::connect(&exporter, &SpeechExport::finished,
                     [&](SpeechExportState outcome, const QString& message) {
                         run.outcome = outcome;
                         run.message = message;
                         loop.quit();
                     });
    SpeechExportRequest request;
    request.text = text;
    request.path = path;
    request.format = AudioFileFormat::forFileName(path).value_or(AudioFileFormat::Wav);
    MemoryWatch memory;
    const double start = monotonicMs();
    double cancelledAt = 0;
    exporter.start(request);
    if (cancelAfterMs > 0)
        QTimer::singleShot(cancelAfterMs, Qt::PreciseTimer, &exporter, [&] {
            cancelledAt = monotonicMs();
            exporter.cancel();
        });
    loop.exec();
    run.ms = monotonicMs() - start;
    if (cancelledAt > 0) run.cancelMs = monotonicMs() - cancelledAt;
    run.memoryGrowthMiB = memory.peakGrowthMiB();
    if (run.outcome != SpeechExportState::Saved && run.outcome != SpeechExportState::Cancelled)
        std::fprintf(stderr, "Export of %s failed: %s\n", qPrintable(path),
                     qPrintable(run.message));
    return run;
}

/// The text split into `count` chapters of about the same length, each starting at a paragraph.
QList<qsizetype> chapterStarts(const QString& text, int count) {
    QList<qsizetype> starts{0};
    for (int i = 1; i < count; ++i) {
        const qsizetype at = text.indexOf(QStringLiteral("\n\n"), text.size() * i / count);
        if (at < 0) break;
        starts.append(at + 2);
    }
    return starts;
}

/// Saves text one file per chapter into folder, as the window's "One File per Chapter" does;
/// or, with oneFile, as one file with a chapter mark at each start (Ogg Vorbis and Opus).
ExportRun exportChapters(const QString& text, const QString& folder, const QString& suffix,
                         int count, bool oneFile = false) {
    SpeechExport exporter(testSpeechRuntime().voiceMaker());
    ExportRun run;
    QEventLoop loop;
    QObject::connect(&exporter, &SpeechExport::progressed,
                     [&](SpeechExportProgress p) { run.audioSeconds = p.secondsWritten; });
    QObject::connect(&exporter, &SpeechExport::finished,
                     [&](SpeechExportState outcome, const QString& message) {
                         run.outcome = outcome;
                         run.message = message;
                         loop.quit();
                     });
    const QList<qsizetype> starts = chapterStarts(text, count);
    QList<SpeechExportRequest> set;
    SpeechExportRequest whole;
    whole.text = text;
    whole.path = folder + QStringLiteral("/marked.") + suffix;
    whole.format = *AudioFileFormat::forFileName(whole.path);
    for (qsizetype i = 0; i < starts.size(); ++i) {
        const qsizetype end = i + 1 < starts.size() ? starts[i + 1] : text.size();
        const QString title = QStringLiteral("Chapter %1").arg(i + 1);
        whole.chapters.append({title, starts[i]});
        SpeechExportRequest request;
        request.text = text.mid(starts[i], end - starts[i]);
        request.path = QStringLiteral("%1/%2 %3.%4")
                           .arg(folder)
                           .arg(i + 1, 2, 10, QLatin1Char('0'))
                           .arg(title, suffix);
        request.format = whole.format;
        request.tags = {title, QStringLiteral("Bench"), int(i + 1)};
        set.append(request);
    }
    MemoryWatch memory;
    const double start = monotonicMs();
    if (oneFile)
        exporter.start(whole);
    else
        exporter.start(set);
    loop.exec();
    run.ms = monotonicMs() - start;
    run.memoryGrowthMiB = memory.peakGrowthMiB();
    if (run.outcome != SpeechExportState::Saved)
        std::fprintf(stderr, "Export of chapters into %s failed: %s\n", qPrintable(folder),
                     qPrintable(run.message));
    return run;
}

/// One file against one file per chapter (and Opus with chapter marks), by turns: the speeds.
QJsonObject chapterFigures(const QString& text, const QTemporaryDir& folder, int rounds) {
    constexpr int kChapters = 24;
    std::vector<double> mp3, mp3Set, opus, opusSet, opusMarked;
    for (int i = 0; i < rounds; ++i) {
        const QString set = folder.filePath(QStringLiteral("set%1").arg(i));
        QDir().mkpath(set);
        const ExportRun one = exportFile(text, folder.filePath(QStringLiteral("one.mp3")));
        mp3.push_back(one.audioSeconds / (one.ms / 1000));
        const ExportRun many = exportChapters(text, set, QStringLiteral("mp3"), kChapters);
        mp3Set.push_back(many.audioSeconds / (many.ms / 1000));
        const ExportRun oneOpus = exportFile(text, folder.filePath(QStringLiteral("one.opus")));
        opus.push_back(oneOpus.audioSeconds / (oneOpus.ms / 1000));
        const ExportRun manyOpus = exportChapters(text, set, QStringLiteral("opus"), kChapters);
        opusSet.push_back(manyOpus.audioSeconds / (manyOpus.ms / 1000));
        const ExportRun marked = exportChapters(text, set, QStringLiteral("opus"), kChapters, true);
        opusMarked.push_back(marked.audioSeconds / (marked.ms / 1000));
        QDir(set).removeRecursively();
    }
    return {
        {"chapters", kChapters},
        {"one_file_mp3_x_realtime", median(mp3)},
        {"per_chapter_mp3_x_realtime", median(mp3Set)},
        {"one_file_opus_x_realtime", median(opus)},
        {"per_chapter_opus_x_realtime", median(opusSet)},
        {"opus_chapter_marks_x_realtime", median(opusMarked)},
    };
}

/// A Speak at the sound server as the window makes it, and the time until it is heard.
double firstSoundMs(const MonitorRecorder& monitor) {
    monitor.waitUntilQuiet();
    const auto start = MonitorRecorder::Clock::now();
    auto voice =
        queryInterface<ISpeechVoice>(ClassRegistry::instance().createInstance(CLASS_SpVoice));
    voice->Speak(QStringLiteral("Hello there."), SVSFlagsAsync, nullptr);
    QCoreApplication::processEvents();
    if (!monitor.waitForSound(start, 3000ms)) return 3000;
    const double ms =
        std::chrono::duration<double, std::milli>(monitor.firstSoundAfter(start) - start).count();
    bool done = false;
    voice->WaitUntilDone(5000, &done);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool json = app.arguments().contains(QStringLiteral("--json"));
    // Only the peer and our WAV: the quick look at the one figure that races another program.
    const bool wavOnly = app.arguments().contains(QStringLiteral("--wav-only"));
    // Only one file against one file per chapter.
    const bool chaptersOnly = app.arguments().contains(QStringLiteral("--chapters"));
    const int rounds = 5;

    registerEspeakVoiceClass(testSpeechRuntime());
    testSpeechRuntime().warmUp();
    // A warm engine, as the peer's own start-up is part of its time but ours was paid at the
    // program's start: one word, spoken where nobody hears it.
    queryInterface<ISpeechVoice>(
        testSpeechRuntime().createVoice(std::make_shared<MemoryAudioSink>()))
        ->Speak(QStringLiteral("a"), SVSFDefault, nullptr);

    QTemporaryDir folder;
    const QString text = makeText(100 * 1000);
    const QString textPath = folder.filePath(QStringLiteral("text.txt"));
    writeWholeFile(textPath, text.toUtf8());
    const QString peerPath = folder.filePath(QStringLiteral("peer.wav"));
    if (chaptersOnly) {
        printFigures(chapterFigures(text, folder, 3), json);
        return 0;
    }

    // The peer and our WAV by turns, so both meet the same load.
    std::vector<double> peerMs, wavMs;
    ExportRun wav, mp3, opus;
    for (int i = 0; i < rounds; ++i) {
        // Each round writes new files, as saving an audio book does: replacing one would add the
        // old file's freeing to both programs' times.
        // Each also starts with nothing of the other's waiting to be written to the disk: the
        // peer leaves its whole file to the kernel, which would write it out during our round.
        QFile::remove(peerPath);
        QFile::remove(folder.filePath(QStringLiteral("ours.wav")));
        ::sync();
        peerMs.push_back(runProgram(
            {"espeak-ng", "-f", QFile::encodeName(textPath), "-w", QFile::encodeName(peerPath)}));
        ::sync();
        wav = exportFile(text, folder.filePath(QStringLiteral("ours.wav")));
        wavMs.push_back(wav.ms);
    }
    if (wavOnly) {
        std::printf("peer_wav_ms %.1f wav_ms %.1f wav_vs_peer %.3f\n", median(peerMs),
                    median(wavMs), median(wavMs) / median(peerMs));
        return 0;
    }
    std::vector<double> mp3Speed, opusSpeed;
    double exportMemoryMiB = wav.memoryGrowthMiB;
    for (int i = 0; i < rounds; ++i) {
        mp3 = exportFile(text, folder.filePath(QStringLiteral("ours.mp3")));
        mp3Speed.push_back(mp3.audioSeconds / (mp3.ms / 1000));
        opus = exportFile(text, folder.filePath(QStringLiteral("ours.opus")));
        opusSpeed.push_back(opus.audioSeconds / (opus.ms / 1000));
        exportMemoryMiB = std::max({exportMemoryMiB, mp3.memoryGrowthMiB, opus.memoryGrowthMiB});
    }

    // The other two formats once each, and what each format's file takes per second.
    const ExportRun flac = exportFile(text, folder.filePath(QStringLiteral("ours.flac")));
    const ExportRun vorbis = exportFile(text, folder.filePath(QStringLiteral("ours.ogg")));
    exportMemoryMiB = std::max({exportMemoryMiB, flac.memoryGrowthMiB, vorbis.memoryGrowthMiB});
    const auto kbitPerSecond = [&](const QString& name) {
        return double(QFileInfo(folder.filePath(name)).size()) * 8 / wav.audioSeconds / 1000;
    };

    // A 10 MB text (ten million characters, some six days of speech), cancelled after 20 s of
    // writing an MP3.
    const QString huge = makeText(10 * 1000 * 1000);
    const ExportRun cancelled =
        exportFile(huge, folder.filePath(QStringLiteral("huge.mp3")), 20000);

    // The window's Speak while a long export runs, against the same Speak on an idle engine.
    std::unique_ptr<MonitorRecorder> monitor;
    std::string why;
    std::vector<double> idleFirst, busyFirst;
    if ((monitor = MonitorRecorder::start(&why))) {
        for (int i = 0; i < 9; ++i) idleFirst.push_back(firstSoundMs(*monitor));
        SpeechExport exporter(testSpeechRuntime().voiceMaker());
        SpeechExportRequest request;
        request.text = huge;
        request.path = folder.filePath(QStringLiteral("busy.wav"));
        exporter.start(request);
        QEventLoop().processEvents();
        for (int i = 0; i < 9; ++i) busyFirst.push_back(firstSoundMs(*monitor));
        exporter.cancel();
    } else {
        std::fprintf(stderr, "No sound server (%s): first_sound figures are left out\n",
                     why.c_str());
    }

    const QJsonObject chapters = chapterFigures(text, folder, rounds);
    const double peer = median(peerMs);
    QJsonObject figures{
        {"text_characters", double(text.size())},
        {"audio_seconds", wav.audioSeconds},
        {"peer_wav_ms", peer},
        {"wav_ms", median(wavMs)},
        {"wav_vs_peer", median(wavMs) / peer},
        {"wav_x_realtime", wav.audioSeconds / (median(wavMs) / 1000)},
        {"mp3_x_realtime", median(mp3Speed)},
        {"opus_x_realtime", median(opusSpeed)},
        {"flac_x_realtime", flac.audioSeconds / (flac.ms / 1000)},
        {"vorbis_x_realtime", vorbis.audioSeconds / (vorbis.ms / 1000)},
        {"wav_kbit_s", kbitPerSecond(QStringLiteral("ours.wav"))},
        {"flac_kbit_s", kbitPerSecond(QStringLiteral("ours.flac"))},
        {"vorbis_kbit_s", kbitPerSecond(QStringLiteral("ours.ogg"))},
        {"opus_kbit_s", kbitPerSecond(QStringLiteral("ours.opus"))},
        {"mp3_kbit_s", kbitPerSecond(QStringLiteral("ours.mp3"))},
        {"export_rss_growth_mib", exportMemoryMiB},
        {"cancel_10mb_ms", cancelled.cancelMs},
        {"cancel_10mb_audio_seconds", cancelled.audioSeconds},
        {"cancel_10mb_rss_growth_mib", cancelled.memoryGrowthMiB},
        {"first_sound_ms", median(idleFirst)},
        {"export_busy_first_sound_ms", median(busyFirst)},
    };
    for (auto it = chapters.begin(); it != chapters.end(); ++it)
        figures.insert(it.key(), it.value());
    printFigures(figures, json);
    return 0;
}
