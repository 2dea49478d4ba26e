// follow_bench: following the speech in the real window, heard at a real sound server.
//  - highlight lag: when the highlighted word changes on screen (the text area's next paint)
//    against the first audible sample of that word at the server;
//  - Next Sentence and Previous Sentence → first sound;
//  - reading a 50 MB document with and without the highlight: the longest stall of the event
//    loop and the processor time the highlight adds.
//
//   follow_bench [--json]
#include <sys/resource.h>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <thread>

#include "speech/SpeechLib_TLB.h"
#include "support/BenchUtil.h"
#include "support/MonitorRecorder.h"
#include "support/TestSpeechRuntime.h"
#include "ui/SpeechHighlighter.h"
#include "ui/Unit1.h"

namespace {

using Clock = MonitorRecorder::Clock;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void idle(int timeoutMs) {
    waitFor([] { return false; }, timeoutMs);
}

/// Waits until the monitor has been quiet for 250 ms, the window's events going on meanwhile.
void settle(const MonitorRecorder& monitor) {
    waitFor([&] { return monitor.quietFor(std::chrono::milliseconds(250)); }, 5000);
}

/// Notes when the text area paints after the highlight has moved: the change on screen.
class PaintClock : public QObject {
public:
    explicit PaintClock(QWidget* viewport) { viewport->installEventFilter(this); }
    bool changed = false;
    std::vector<Clock::time_point> times;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && changed) {
            changed = false;
            times.push_back(Clock::now());
        }
        return false;
    }
};

double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Reading {
    double longestStallMs = 0;
    double processorPercent = 0;
};

/// Reads the text area's document for a while and measures the loop and the processor.
Reading readFor(TForm1& form, int milliseconds) {
    form.BitBtn1->click();
    idle(1000);  // past the hand-over of the document
    double longest = 0, last = 0;
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&] {
        const double now = monotonicMs();
        if (last > 0) longest = std::max(longest, now - last);
        last = now;
    });
    // Every 2 ms rather than at every turn, so the meter itself costs almost no processor time.
    turns.setTimerType(Qt::PreciseTimer);
    turns.start(2);
    const double cpuBefore = processorSeconds();
    const double wallBefore = monotonicMs();
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    Reading reading;
    reading.processorPercent =
        100.0 * (processorSeconds() - cpuBefore) / ((monotonicMs() - wallBefore) / 1000.0);
    reading.longestStallMs = longest;
    form.BitBtn3->click();
    return reading;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const bool json = application.arguments().contains(QStringLiteral("--json"));
    MonitorRecorder monitor;
    idle(2500);  // a new listener on the null sink hears sound only after up to two seconds
    registerEspeakVoiceClass(testSpeechRuntime());
    testSpeechRuntime().warmUp();
    TForm1 form;
    form.show();
    idle(500);

    // Highlight lag: words with pauses between them, so each one's first sound stands out.
    PaintClock paints(form.Memo1->viewport());
    const TSpVoiceWord highlight = form.SpVoice1->OnWord;
    form.SpVoice1->OnWord = [&](TSpVoice* voice, int32_t stream, QVariant position, int32_t at,
                                int32_t length) {
        highlight(voice, stream, position, at, length);
        paints.changed = true;
    };
    std::vector<double> lag;
    for (int round = 0; round < 9; ++round) {
        settle(monitor);
        form.Memo1->setPlainText(QStringLiteral("One. Two. Three. Four. Five. Six."));
        paints.times.clear();
        const Clock::time_point start = Clock::now();
        form.BitBtn1->click();
        waitFor([&] { return paints.times.size() >= 6; }, 10000);
        idle(600);
        const std::vector<Clock::time_point> heard = monitor.onsets(start, Clock::now());
        for (const Clock::time_point shown : paints.times) {
            double nearest = 1e9;
            for (const Clock::time_point onset : heard)
                nearest = std::min(nearest, std::abs(ms(shown - onset)));
            if (nearest < 1e9) lag.push_back(nearest);
        }
    }

    std::fprintf(stderr, "highlight lag measured\n");
    // Jumps: while paused, so the first sound after the jump is the jump's own.
    std::vector<double> nextSound, previousSound;
    for (int round = 0; round < 9; ++round) {
        for (QAction* jump : {form.NextSentence1, form.PreviousSentence1}) {
            settle(monitor);
            form.Memo1->setPlainText(QStringLiteral(
                "The first sentence is here. The second one follows it. A third one comes "
                "next. And the fourth sentence ends the text."));
            form.BitBtn1->click();
            waitFor([&] { return form.Highlighter->sentenceStart() >= 0; }, 5000);
            idle(1200);
            form.BitBtn2->click();
            settle(monitor);
            const Clock::time_point jumped = Clock::now();
            jump->trigger();
            Clock::time_point heard;
            waitFor(
                [&] { return (heard = monitor.firstSoundAfter(jumped)) != Clock::time_point{}; },
                3000);
            (jump == form.NextSentence1 ? nextSound : previousSound)
                .push_back(heard == Clock::time_point{} ? 3000 : ms(heard - jumped));
            form.BitBtn3->click();
        }
    }

    std::fprintf(stderr, "jumps measured\n");
    // A 50 MB document read for 10 s with the highlight, then without.
    QString big;
    const QString line = QStringLiteral(
        "The reader opens whatever text its user has: large files, old files, odd ones.\n");
    big.reserve(50 * 1000 * 1000 + line.size());
    while (big.size() < 50 * 1000 * 1000) big += line;
    form.Memo1->setPlainText(big);
    big.clear();
    settle(monitor);
    const Reading highlighted = readFor(form, 10000);
    std::fprintf(stderr, "50 MB highlighted measured\n");
    form.SpVoice1->OnWord = nullptr;
    form.SpVoice1->OnSentence = nullptr;
    settle(monitor);
    const Reading plain = readFor(form, 10000);

    const double lagMedian = median(lag), next = median(nextSound),
                 previous = median(previousSound);
    if (json) {
        std::printf(
            "{\"highlight_lag_ms\": %.2f, \"next_sentence_sound_ms\": %.2f, "
            "\"previous_sentence_sound_ms\": %.2f, \"stall_50mb_highlight_ms\": %.1f, "
            "\"stall_50mb_plain_ms\": %.1f, \"cpu_50mb_highlight_percent\": %.2f, "
            "\"cpu_50mb_plain_percent\": %.2f}\n",
            lagMedian, next, previous, highlighted.longestStallMs, plain.longestStallMs,
            highlighted.processorPercent, plain.processorPercent);
    } else {
        std::printf("highlight lag (median of %zu words)   %7.2f ms\n", lag.size(), lagMedian);
        std::printf("Next Sentence → first sound          %7.2f ms\n", next);
        std::printf("Previous Sentence → first sound      %7.2f ms\n", previous);
        std::printf("reading 50 MB, highlighted: stall %6.1f ms, processor %5.2f %%\n",
                    highlighted.longestStallMs, highlighted.processorPercent);
        std::printf("reading 50 MB, plain:       stall %6.1f ms, processor %5.2f %%\n",
                    plain.longestStallMs, plain.processorPercent);
    }
    return 0;
}
