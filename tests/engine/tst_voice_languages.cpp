// Voices and languages with real espeak-ng: the chosen voice from the first sample, a voice
// per paragraph when the language is detected, and voices that cannot be loaded.
#include <QtTest>
#include <condition_variable>
#include <numeric>

#include "VoiceTestSupport.h"

using namespace std::chrono_literals;

namespace {

Ref<ISpeechObjectToken> token(const QString& id, const QString& description = {}) {
    return std::make_shared<SpObjectToken>(id, description);
}

/// Speaks text with a voice chosen before Speak and returns the samples.
std::vector<int16_t> speakWith(const QString& voiceId, const QString& text) {
    auto sink = std::make_shared<MemoryAudioSink>();
    Ref<ISpeechVoice> voice = makeVoice(sink);
    voice->putref_Voice(token(voiceId));
    voice->Speak(text, SVSFDefault, nullptr);
    return sink->samples();
}

/// Waits for an answer that comes on the engine thread.
template <class T>
class Answer {
public:
    std::function<void(T)> receiver() {
        return [this](T value) {
            std::lock_guard lock(mutex);
            result = std::move(value);
            arrived.notify_all();
        };
    }
    std::optional<T> wait() {
        std::unique_lock lock(mutex);
        arrived.wait_for(lock, 10s, [&] { return result.has_value(); });
        return result;
    }

private:
    std::mutex mutex;
    std::condition_variable arrived;
    std::optional<T> result;
};

/// How alike two recordings sound: the correlation of their loudness in 10 ms frames.
double envelopeCorrelation(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    constexpr size_t frame = 220;
    const size_t frames = std::min(a.size(), b.size()) / frame;
    std::vector<double> x(frames), y(frames);
    for (size_t f = 0; f < frames; ++f) {
        for (size_t i = 0; i < frame; ++i) {
            x[f] += std::abs(a[f * frame + i]);
            y[f] += std::abs(b[f * frame + i]);
        }
    }
    const double mx = std::accumulate(x.begin(), x.end(), 0.0) / double(frames);
    const double my = std::accumulate(y.begin(), y.end(), 0.0) / double(frames);
    double sxy = 0, sxx = 0, syy = 0;
    for (size_t f = 0; f < frames; ++f) {
        sxy += (x[f] - mx) * (y[f] - my);
        sxx += (x[f] - mx) * (x[f] - mx);
        syy += (y[f] - my) * (y[f] - my);
    }
    return sxx > 0 && syy > 0 ? sxy / std::sqrt(sxx * syy) : 0;
}

QList<VoiceDescription> installedVoices(const Ref<ISpeechVoice>& voice) {
    Answer<QList<VoiceDescription>> answer;
    queryInterface<ISpeechVoiceCatalog>(voice)->GetVoicesAsync(
        [receive = answer.receiver()](QList<VoiceDescription> voices, CallStatus) {
            receive(std::move(voices));
        });
    return answer.wait().value_or(QList<VoiceDescription>{});
}

}  // namespace

class TestVoiceLanguages : public QObject {
    Q_OBJECT

private slots:
    void voiceSetRightAfterSpeakAppliesFromTheFirstSample() {
        const QString text = QStringLiteral("Guten Morgen, wie geht es dir?");
        const std::vector<int16_t> german = speakWith(QStringLiteral("gmw/de"), text);
        QVERIFY(!german.empty());
        // The default voice sounds quite otherwise.
        QVERIFY(envelopeCorrelation(speakWith({}, text), german) < 0.5);

        auto sink = std::make_shared<MemoryAudioSink>();
        Ref<ISpeechVoice> voice = makeVoice(sink);
        QVERIFY(voice->Speak(text, SVSFlagsAsync, nullptr).ok);
        std::this_thread::sleep_for(50ms);  // the engine is idle meanwhile: nothing is spoken
        QVERIFY(voice->putref_Voice(token(QStringLiteral("gmw/de"))).ok);
        bool done = false;
        QTRY_VERIFY_WITH_TIMEOUT((voice->WaitUntilDone(0, &done), done), 5000);
        // espeak-ng's output differs by a few samples from one utterance to the next, so the
        // test compares how the two sound: length and loudness over time.
        const std::vector<int16_t> samples = sink->samples();
        QVERIFY(std::abs(double(samples.size()) / double(german.size()) - 1) < 0.02);
        QVERIFY(envelopeCorrelation(samples, german) > 0.85);
    }

    void theCatalogListsVoicesAndVariants() {
        const QList<VoiceDescription> voices =
            installedVoices(makeVoice(std::make_shared<MemoryAudioSink>()));
        auto find = [&](const QString& id) {
            return std::find_if(voices.begin(), voices.end(),
                                [&](const VoiceDescription& v) { return v.id == id; });
        };
        QVERIFY(find(QStringLiteral("gmw/de")) != voices.end());
        QCOMPARE(find(QStringLiteral("gmw/de"))->language, QStringLiteral("de"));
        QCOMPARE(find(QStringLiteral("gmw/en"))->language, QStringLiteral("en-gb"));
        QVERIFY(find(QStringLiteral("f2")) != voices.end());
        QVERIFY(find(QStringLiteral("f2"))->isVariant);
        // Without the mbrola program, no mbrola voice can speak, so none is offered.
        if (QStandardPaths::findExecutable(QStringLiteral("mbrola")).isEmpty()) {
            QVERIFY(std::none_of(voices.begin(), voices.end(), [](const VoiceDescription& v) {
                return v.id.startsWith(QStringLiteral("mb/"));
            }));
        }
    }

    void eachParagraphIsSpokenInItsLanguage() {
        const QString english = QStringLiteral(
            "The weather was fine this morning, so we walked along the river to the old bridge.");
        const QString german = QStringLiteral(
            "Am Nachmittag haben wir in einem kleinen Café am Marktplatz Kuchen gegessen und "
            "Kaffee getrunken.");
        const QString french = QStringLiteral(
            "Le soir, nous sommes rentrés à la maison et nous avons préparé un bon dîner avec "
            "nos amis.");
        const QString text = english + u'\n' + german + u'\n' + french + u'\n';

        auto sink = std::make_shared<MemoryAudioSink>();
        Ref<ISpeechVoice> voice = makeVoice(sink);
        auto log = std::make_shared<EventLog>();
        queryInterface<IConnectionPointContainer>(voice)
            ->FindConnectionPoint(DIID_ISpeechVoiceEvents)
            ->Advise(log);
        voice->putref_Voice(token(QStringLiteral("gmw/en+f2")));
        voice->set_LanguageDetection(true);
        QVERIFY(voice->Speak(text, SVSFDefault, nullptr).ok);

        QStringList changes;
        QList<qint64> changePositions;
        QList<qint64> sentencePositions;
        for (const EventLog::Event& event : log->take()) {
            if (event.dispId == DISPID_SVEVoiceChange) {
                changes << event.args.value(2).toString();
                changePositions << event.args.value(1).toLongLong();
            }
            if (event.dispId == DISPID_SVESentenceBoundary)
                sentencePositions << event.args.value(1).toLongLong();
        }
        // The variant goes along to the other languages' voices.
        QCOMPARE(changes, (QStringList{QStringLiteral("gmw/de+f2"), QStringLiteral("roa/fr+f2")}));
        // Each change comes where its paragraph begins: after the paragraph before has been
        // spoken, at most the pause between them (here under 100 ms) before its first sentence.
        QCOMPARE(sentencePositions.size(), 3);
        const qint64 pause = 22050 * 2 / 10;  // 100 ms of 16-bit samples, in bytes
        for (int i = 0; i < 2; ++i) {
            QVERIFY(changePositions[i] > sentencePositions[i]);
            QVERIFY(changePositions[i] <= sentencePositions[i + 1]);
            QVERIFY(sentencePositions[i + 1] - changePositions[i] < pause);
        }
    }

    void aVoiceThatCannotBeLoadedIsReported() {
        auto sink = std::make_shared<MemoryAudioSink>();
        Ref<ISpeechVoice> voice = makeVoice(sink);

        Answer<CallStatus> loaded;
        queryInterface<ISpeechVoiceCatalog>(voice)->LoadVoiceAsync(QStringLiteral("xx-none"),
                                                                   loaded.receiver());
        const std::optional<CallStatus> status = loaded.wait();
        QVERIFY(status && !status->ok);
        QVERIFY2(!status->errorText.isEmpty(), "espeak-ng's reason is missing");

        // Spoken anyway, the utterance fails with the voice's name and the reason.
        voice->putref_Voice(token(QStringLiteral("xx-none"), QStringLiteral("Nowhere (xx)")));
        const CallStatus spoken = voice->Speak(QStringLiteral("Hello."), SVSFDefault, nullptr);
        QVERIFY(!spoken.ok);
        QVERIFY2(spoken.errorText.startsWith(
                     QStringLiteral("The voice \"Nowhere (xx)\" could not be loaded: ")),
                 qPrintable(spoken.errorText));
        QCOMPARE(sink->sampleCount(), size_t(0));

        // A name that would climb out of espeak-ng's data is refused up front.
        QVERIFY(!voice->putref_Voice(token(QStringLiteral("../../etc/passwd"))).ok);
    }
};

QTEST_GUILESS_MAIN(TestVoiceLanguages)
#include "tst_voice_languages.moc"
