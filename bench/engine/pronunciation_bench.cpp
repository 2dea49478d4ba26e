// pronunciation_bench: what a dictionary of 10,000 entries costs: compiling it, matching text
// with it, the processor time of synthesis with it against none, and the first sound at a real
// sound server with it against none. See bench/README.md.
#include <time.h>
#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonObject>
#include <random>
#include <thread>

#include <QTemporaryDir>
#include <QTimer>
#include "engine/MemoryAudioSink.h"
#include "speech/ClassRegistry.h"
#include "speech/SpeechInterfaces.h"
#include "support/BenchUtil.h"
#include "support/MonitorRecorder.h"
#include "support/StallMeter.h"
#include "support/TestSpeechRuntime.h"
#include "text/PronunciationMatcher.h"
#include "ui/PronunciationBook.h"

using namespace std::chrono_literals;
using Clock = MonitorRecorder::Clock;

namespace {

const QString paragraph = QStringLiteral(
    "Dr. Miller met the engineers on St. George street at nine, and they talked about the "
    "bridge, the river, the trains and the weather for a long while before anyone noticed that "
    "the NASA report, the one with the tables etc., had not arrived yet. Version v2.14 of the "
    "plan was late too, so they walked 5 km along the water and came back in time for tea.\n");

/// 10,000 entries like a user's: made-up names and words (whole words, any case), phrases
/// of two words, acronyms matched by case, a few regular expressions, and some that the text
/// above meets.
QList<PronunciationEntry> tenThousandEntries() {
    std::mt19937 random(7);
    const auto word = [&](int length) {
        QString text;
        for (int i = 0; i < length; ++i) text += QChar(u'a' + char16_t(random() % 26));
        text[0] = text[0].toUpper();
        return text;
    };
    QList<PronunciationEntry> entries{
        {QStringLiteral("Dr."), QStringLiteral("Doctor")},
        {QStringLiteral("St."), QStringLiteral("Saint")},
        {QStringLiteral("etc."), QStringLiteral("et cetera")},
        {QStringLiteral("NASA"), QStringLiteral("[[n'as@]]"), QStringLiteral("en"), true, true},
        {QStringLiteral("v(\\d+)\\.(\\d+)"), QStringLiteral("version"), QStringLiteral("all"), true,
         false, true},
        {QStringLiteral("\\d+ ?km"), QStringLiteral("kilometres"), QStringLiteral("en"), true,
         false, true},
    };
    while (entries.size() < 9000)
        entries.append({word(4 + int(random() % 7)), word(5), QStringLiteral("all")});
    while (entries.size() < 9800)
        entries.append({word(5) + u' ' + word(6), word(8), QStringLiteral("en")});
    while (entries.size() < 9950)
        entries.append({word(3).toUpper(), word(6), QStringLiteral("all"), true, true});
    while (entries.size() < 10000)
        entries.append({word(4) + QStringLiteral("-\\d{2,4}"), word(6), QStringLiteral("de"), true,
                        false, true});
    return entries;
}

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool json = app.arguments().contains(QStringLiteral("--json"));
    const QList<PronunciationEntry> entries = tenThousandEntries();

    // Compiling: when the dictionary is read at start and when the user saves it.
    std::vector<double> compile;
    std::shared_ptr<const PronunciationMatcher> matcher;
    for (int i = 0; i < 5; ++i) {
        const double start = monotonicMs();
        matcher = std::make_shared<const PronunciationMatcher>(entries);
        compile.push_back(monotonicMs() - start);
    }

    // Matching, as the engine does it: 2,000-character chunks of 8 MiB of text.
    QString big;
    while (big.size() < 8 * 1024 * 1024) big += paragraph;
    const double matchStart = processCpuMs();
    qsizetype spokenSize = 0;
    for (qsizetype from = 0; from < big.size(); from += 2000)
        spokenSize +=
            matcher->apply(QStringView(big).mid(from, 2000), QStringLiteral("en-us")).text.size();
    const double matchMs = processCpuMs() - matchStart;
    const double perMiB = matchMs / (double(big.size()) / (1024 * 1024));
    if (spokenSize == 0) return 1;

    // Synthesis of the same text with the dictionary and without, where nobody hears it: the
    // processor time of the whole process, alternating, median of 3.
    registerEspeakVoiceClass(testSpeechRuntime());
    testSpeechRuntime().warmUp();
    const auto synthesise = [&](const std::shared_ptr<const PronunciationMatcher>& use,
                                const QString& text) {
        testSpeechRuntime().pronunciations()->replace(use);
        Ref<ISpeechVoice> voice = queryInterface<ISpeechVoice>(
            testSpeechRuntime().createVoice(std::make_shared<MemoryAudioSink>()));
        const double start = processCpuMs();
        voice->Speak(text, SVSFDefault, nullptr);
        return processCpuMs() - start;
    };
    QString sample;
    while (sample.size() < 24 * 1024) sample += paragraph;
    synthesise(nullptr, QStringLiteral("a"));
    std::vector<double> plainCpu, dictionaryCpu;
    for (int i = 0; i < 3; ++i) {
        plainCpu.push_back(synthesise(nullptr, sample));
        dictionaryCpu.push_back(synthesise(matcher, sample));
    }

    // The GUI thread while 50 MB are read with the dictionary: its longest stall in 5 s of
    // synthesis as fast as the engine goes (a sink nobody hears).
    const auto stallWhile = [&](const QString& text,
                                const std::shared_ptr<const PronunciationMatcher>& use) {
        testSpeechRuntime().pronunciations()->replace(use);
        Ref<ISpeechVoice> voice = queryInterface<ISpeechVoice>(
            testSpeechRuntime().createVoice(std::make_shared<MemoryAudioSink>()));
        StallMeter stalls;
        if (!text.isEmpty()) voice->Speak(text, SVSFlagsAsync, nullptr);
        QEventLoop loop;
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        return stalls.longest;
    };
    QString fifty;
    while (fifty.size() < 50 * 1000 * 1000) fifty += paragraph;
    // The machine's own: an idle loop, and reading without a dictionary.
    const double idleStall = stallWhile(QString(), nullptr);
    const double plainReadingStall = stallWhile(fifty, nullptr);
    const double readingStall = stallWhile(fifty, matcher);
    // ... and while the user's OK puts 10,000 entries in use and saves them.
    double saveStall = 0;
    double saveMs = 0;
    {
        QTemporaryDir folder;
        auto source = std::make_shared<PronunciationSource>();
        PronunciationBook book(source, folder.filePath(QStringLiteral("pronunciations.tsv")),
                               nullptr);
        QEventLoop loop;
        QObject::connect(&book, &PronunciationBook::saved, &loop, &QEventLoop::quit);
        StallMeter stalls;
        QTimer::singleShot(50, &book, [&] {
            const double start = monotonicMs();
            book.use(entries);
            saveStall = monotonicMs() - start;  // the call itself, on this thread
            saveMs = start;
        });
        loop.exec();
        saveMs = monotonicMs() - saveMs;
        saveStall = std::max(saveStall, stalls.longest);
    }

    // First sound at the sound server, with and without, alternating.
    MonitorRecorder monitor;
    monitor.waitUntilQuiet();
    std::vector<double> firstPlain, firstDictionary;
    for (int i = 0; i < 9; ++i) {
        for (const bool withDictionary : {false, true}) {
            testSpeechRuntime().pronunciations()->replace(withDictionary ? matcher : nullptr);
            monitor.waitUntilQuiet();
            const auto start = Clock::now();
            Ref<ISpeechVoice> voice = queryInterface<ISpeechVoice>(
                ClassRegistry::instance().createInstance(CLASS_SpVoice));
            voice->Speak(QStringLiteral("Dr. Miller is here."), SVSFlagsAsync, nullptr);
            QCoreApplication::processEvents();
            const double first = monitor.waitForSound(start, 3000ms)
                                     ? ms(monitor.firstSoundAfter(start) - start)
                                     : 3000;
            (withDictionary ? firstDictionary : firstPlain).push_back(first);
            voice.reset();
        }
    }
    testSpeechRuntime().pronunciations()->replace(nullptr);

    const QJsonObject figures{
        {"compile_10k_ms", median(compile)},
        {"match_ms_per_mib", perMiB},
        {"match_50mb_s", perMiB * 50 * 1000 * 1000 / (1024 * 1024) / 1000},
        {"synthesis_cpu_ms_plain", median(plainCpu)},
        {"synthesis_cpu_ms_10k", median(dictionaryCpu)},
        {"synthesis_cpu_ratio", median(dictionaryCpu) / median(plainCpu)},
        {"gui_stall_idle_ms", idleStall},
        {"gui_stall_reading_50mb_plain_ms", plainReadingStall},
        {"gui_stall_reading_50mb_ms", readingStall},
        {"gui_stall_save_ms", saveStall},
        {"save_in_use_and_written_ms", saveMs},
        {"first_sound_ms_plain", median(firstPlain)},
        {"first_sound_ms_10k", median(firstDictionary)},
    };
    printFigures(figures, json);
    return 0;
}
