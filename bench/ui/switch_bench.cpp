// A switch press and a phrase key to first sound at the sound server, through the real
// window (offscreen) and the real voice:
//  - switch: scanning on (automatic, at its longest interval so the timer never moves during
//    a round), the board's first group entered; the press that chooses its first phrase;
//  - phrase key: Ctrl+1, which speaks the own list's first phrase.
// Each key goes in as the window system delivers it (to the window, through the shortcut
// map), timed from just before the press to the first loud block of the default sink's
// monitor. Needs a reachable sound server (source tools/sound-server.sh).
//
//   switch_bench [--runs N] [--json]
#include <QAction>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "app/ParlevoApplication.h"
#include "speech/SpeechLib_TLB.h"
#include "support/BenchUtil.h"
#include "support/MonitorRecorder.h"
#include "support/TestSpeechRuntime.h"
#include "ui/SwitchScanner.h"
#include "ui/Unit1.h"

namespace {

using Clock = MonitorRecorder::Clock;

/// Milliseconds from just before press() to the first sound after it; 3000 when none came.
double pressToSound(MonitorRecorder& monitor, TForm1& form, const std::function<void()>& press) {
    monitor.waitUntilQuiet();
    const Clock::time_point pressed = Clock::now();
    press();
    Clock::time_point heard;
    waitFor([&] { return (heard = monitor.firstSoundAfter(pressed)) != Clock::time_point{}; },
            3000);
    const double latency = heard != Clock::time_point{}
                               ? std::chrono::duration<double, std::milli>(heard - pressed).count()
                               : 3000;
    form.SpVoice1->Disconnect();  // silence before the next round
    return latency;
}

}  // namespace

int main(int argc, char** argv) {
    ParlevoApplication application(argc, argv);
    const QStringList args = application.arguments();
    const bool json = args.contains("--json");
    const int runs = args.contains("--runs") ? args.value(args.indexOf("--runs") + 1).toInt() : 20;

    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    writeWholeFile("Own Strings.pctalk", "Good morning, how are you?\r\nI need some water.\r\n");

    // A new listener on the null sink hears sound only after up to two seconds.
    MonitorRecorder monitor;
    waitFor([] { return false; }, 2500);
    registerEspeakVoiceClass(testSpeechRuntime());
    testSpeechRuntime().warmUpEngine();
    TForm1 form;
    QSignalSpy refreshed(&form, &TForm1::phrasesRefreshed);
    form.show();
    form.activateWindow();
    testSpeechRuntime().warmUp();
    waitFor([&] { return refreshed.size() > 0 && form.isActiveWindow(); }, 5000);
    QWindow* window = form.windowHandle();

    std::vector<double> switchMs, phraseKeyMs;
    form.Scanner->setInterval(SwitchScanner::kMaximumIntervalMs);
    form.Scanning1->setChecked(true);
    for (int i = 0; i < runs + 1; ++i) {
        QTest::keyClick(window, Qt::Key_Space);  // into the first group
        const double ms =
            pressToSound(monitor, form, [&] { QTest::keyClick(window, Qt::Key_Space); });
        if (i > 0) switchMs.push_back(ms);  // the first warms the path
    }
    form.Scanning1->setChecked(false);
    for (int i = 0; i < runs + 1; ++i) {
        const double ms = pressToSound(
            monitor, form, [&] { QTest::keyClick(window, Qt::Key_1, Qt::ControlModifier); });
        if (i > 0) phraseKeyMs.push_back(ms);
    }
    if (json)
        std::printf("{\"switch_to_sound_ms\": %.2f, \"phrase_key_to_sound_ms\": %.2f}\n",
                    median(switchMs), median(phraseKeyMs));
    else
        std::printf(
            "switch press to first sound: %.1f ms (median of %d); Ctrl+1 to first sound: %.1f ms\n",
            median(switchMs), runs, median(phraseKeyMs));
    return 0;
}
