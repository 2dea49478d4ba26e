// preview_bench: resting on an entry of the voice's Language list → the first sound of its
// sample at the sound server, through the real window (offscreen) and the real rest of 300 ms.
// See bench/README.md.
//
//   preview_bench [--json]
#include <QComboBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/ParlevoApplication.h"
#include "support/BenchUtil.h"
#include "support/MonitorRecorder.h"
#include "support/TestSpeechRuntime.h"
#include "ui/Unit1.h"
#include "ui/VoicePreview.h"
#include "ui/VoiceSelection.h"

namespace {

using Clock = MonitorRecorder::Clock;

/// From choosing the entry (as an arrow key or the open list's highlight does) to the first
/// loud block of its sample; 3000 when none came.
double restToSound(TForm1& form, MonitorRecorder& monitor, const QString& voiceId) {
    monitor.waitUntilQuiet();
    const int row = form.ComboBox1->findData(voiceId, VoiceSelection::VoiceIdRole);
    if (row < 0) return 3000;
    const Clock::time_point rested = Clock::now();
    form.ComboBox1->setCurrentIndex(row);
    Clock::time_point heard;
    waitFor([&] { return (heard = monitor.firstSoundAfter(rested)) != Clock::time_point{}; }, 3000);
    form.Preview->stop();
    return heard == Clock::time_point{}
               ? 3000
               : std::chrono::duration<double, std::milli>(heard - rested).count();
}

}  // namespace

int main(int argc, char** argv) {
    ParlevoApplication application(argc, argv);
    const bool json = application.arguments().contains(QStringLiteral("--json"));
    QTemporaryDir folder;  // the window's phrase file
    QDir::setCurrent(folder.path());
    // A new listener on the null sink hears sound only after up to two seconds.
    MonitorRecorder monitor;
    waitFor([] { return false; }, 2500);
    registerEspeakVoiceClass(testSpeechRuntime());
    testSpeechRuntime().warmUp();
    TForm1 form(nullptr, folder.filePath(QStringLiteral("settings.ini")));
    QSignalSpy listed(form.Voices, &VoiceSelection::voicesListed);
    QSignalSpy filled(form.Voices, &VoiceSelection::listsFilled);
    form.show();
    waitFor([&] { return !listed.isEmpty(); }, 10000);
    QTest::mouseClick(form.ComboBox1->lineEdit(), Qt::LeftButton);  // the first use fills them
    waitFor([&] { return !filled.isEmpty(); }, 10000);

    // Languages never spoken before in this process (espeak-ng loads each one's data), then
    // the same languages again.
    const QStringList languages{
        QStringLiteral("gmw/de"), QStringLiteral("roa/fr"), QStringLiteral("roa/es"),
        QStringLiteral("roa/it"), QStringLiteral("gmw/nl"), QStringLiteral("zlw/pl"),
        QStringLiteral("urj/fi"), QStringLiteral("gmq/sv"), QStringLiteral("zle/ru")};
    std::vector<double> fresh, again;
    for (const QString& id : languages) fresh.push_back(restToSound(form, monitor, id));
    for (const QString& id : languages) again.push_back(restToSound(form, monitor, id));

    const QJsonObject figures{
        {"preview_rest_ms", VoicePreview::kRestMs},
        {"preview_first_sound_ms", median(fresh)},
        {"preview_first_sound_max_ms", *std::max_element(fresh.begin(), fresh.end())},
        {"preview_again_first_sound_ms", median(again)},
    };
    printFigures(figures, json);
    return 0;
}
