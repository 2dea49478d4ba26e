// Saving speech as audio files: what each format holds when read back with libsndfile, against
// the same speech recorded by a memory sink; cancelling, unwritable folders, a full disk and
// texts with nothing to say; a set of files, one per chapter, and chapter marks in Ogg files.
#include <ogg/ogg.h>
#include <sndfile.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "engine/MemoryAudioSink.h"
#include "export/AudioFileFormat.h"
#include "export/SpeechExport.h"
#include "speech/SpeechInterfaces.h"
#include "support/FileFaults.h"
#include "support/Pitch.h"
#include "support/TestSpeechRuntime.h"

Q_DECLARE_METATYPE(SpeechExportState)
Q_DECLARE_METATYPE(SpeechExportProgress)

namespace {

const QString sentence = QStringLiteral("The quick brown fox jumps over the lazy dog.");

/// Paragraphs of about 120 characters: long enough to stop part of the way through.
QString longText(int paragraphs = 40) {
    QString text;
    for (int i = 0; i < paragraphs; ++i)
        text += QStringLiteral(
                    "Paragraph %1 of a long text. It goes on for a while, so that there is time to "
                    "stop it part of the way through.\n\n")
                    .arg(i + 1);
    return text;
}

struct Outcome {
    SpeechExportState state = SpeechExportState::Starting;
    QString message;
    std::vector<SpeechExportProgress> progress;
};

/// Saves text as path and waits for the end.
Outcome exportSpeech(SpeechExportRequest request) {
    if (const auto format = AudioFileFormat::forFileName(request.path)) request.format = *format;
    SpeechExport exporter(testSpeechRuntime().voiceMaker());
    Outcome outcome;
    QObject::connect(&exporter, &SpeechExport::progressed,
                     [&](SpeechExportProgress p) { outcome.progress.push_back(p); });
    QSignalSpy finished(&exporter, &SpeechExport::finished);
    if (!exporter.start(request)) return outcome;
    if (!finished.wait(60000)) return outcome;
    outcome.state = finished.first().at(0).value<SpeechExportState>();
    outcome.message = finished.first().at(1).toString();
    return outcome;
}

SpeechExportRequest requestFor(const QString& path, const QString& text = sentence) {
    SpeechExportRequest request;
    request.path = path;
    request.text = text;
    return request;
}

/// A file as libsndfile reads it back.
struct Decoded {
    bool ok = false;
    int format = 0;
    int sampleRate = 0;
    QString title;
    QString album;
    QString track;
    std::vector<int16_t> samples;

    double seconds() const { return sampleRate ? double(samples.size()) / sampleRate : 0; }
};

Decoded decode(const QString& path) {
    Decoded decoded;
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file) return decoded;
    decoded.ok = true;
    decoded.format = info.format;
    decoded.sampleRate = info.samplerate;
    if (const char* title = sf_get_string(file, SF_STR_TITLE))
        decoded.title = QString::fromUtf8(title);
    if (const char* album = sf_get_string(file, SF_STR_ALBUM))
        decoded.album = QString::fromUtf8(album);
    if (const char* track = sf_get_string(file, SF_STR_TRACKNUMBER))
        decoded.track = QString::fromUtf8(track);
    decoded.samples.resize(size_t(info.frames * info.channels));
    decoded.samples.resize(
        size_t(sf_read_short(file, decoded.samples.data(), sf_count_t(decoded.samples.size()))));
    sf_close(file);
    return decoded;
}

/// What a memory sink records for the same text: the speech the file must hold.
std::vector<int16_t> spokenIntoMemory(const QString& text) {
    auto sink = std::make_shared<MemoryAudioSink>();
    auto voice = queryInterface<ISpeechVoice>(testSpeechRuntime().createVoice(sink));
    voice->Speak(text, SVSFDefault, nullptr);
    return sink->samples();
}

double rms(const std::vector<int16_t>& samples) {
    double sum = 0;
    for (int16_t s : samples) sum += double(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

/// Why got is not the expected speech, or nothing. espeak-ng puts a little random noise into
/// some sounds, so the same text never gives quite the same samples twice: the length may
/// differ by 2 %, the level by 5 %.
QString speechDifference(const std::vector<int16_t>& got, const std::vector<int16_t>& expected) {
    const double length = double(got.size()) / double(expected.size());
    const double level = rms(got) / rms(expected);
    if (std::abs(length - 1) <= 0.02 && std::abs(level - 1) <= 0.05) return {};
    return QStringLiteral("%1 samples at level %2, where %3 at level %4 were expected")
        .arg(got.size())
        .arg(rms(got))
        .arg(expected.size())
        .arg(rms(expected));
}

/// The comments of an Ogg Vorbis or Opus file ("KEY=value"), read with libogg, as a player
/// reads them; libsndfile shows only the few it knows.
QStringList oggComments(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, long(bytes.size()));
    memcpy(buffer, bytes.constData(), size_t(bytes.size()));
    ogg_sync_wrote(&sync, long(bytes.size()));
    ogg_stream_state stream;
    bool streamStarted = false;
    QByteArray packetData;
    int packets = 0;
    ogg_page page;
    while (packets < 2 && ogg_sync_pageout(&sync, &page) == 1) {
        if (!streamStarted) ogg_stream_init(&stream, ogg_page_serialno(&page));
        streamStarted = true;
        ogg_stream_pagein(&stream, &page);
        ogg_packet packet;
        while (packets < 2 && ogg_stream_packetout(&stream, &packet) == 1)
            if (++packets == 2)
                packetData = QByteArray(reinterpret_cast<char*>(packet.packet), packet.bytes);
    }
    if (streamStarted) ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    // "\x03vorbis" or "OpusTags", the vendor, the count, then each comment with its length.
    qsizetype at = packetData.startsWith("OpusTags") ? 8 : 7;
    const auto number = [&] {
        uint32_t value = 0;
        for (int i = 3; i >= 0; --i) value = (value << 8) | uint8_t(packetData.at(at + i));
        at += 4;
        return qsizetype(value);
    };
    if (packetData.size() < at + 8) return {};
    at += number();
    QStringList comments;
    for (qsizetype count = number(); count > 0; --count) {
        const qsizetype length = number();
        comments.append(QString::fromUtf8(packetData.mid(at, length)));
        at += length;
    }
    return comments;
}

/// True when an Ogg file's pages are whole (their checksums hold) and numbered in sequence.
bool pagesInSequence(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, long(bytes.size()));
    memcpy(buffer, bytes.constData(), size_t(bytes.size()));
    ogg_sync_wrote(&sync, long(bytes.size()));
    ogg_page page;
    long expected = 0;
    int got;
    bool inSequence = true;
    while ((got = ogg_sync_pageout(&sync, &page)) != 0) {
        if (got < 0 || ogg_page_pageno(&page) != expected++) inSequence = false;
    }
    ogg_sync_clear(&sync);
    return inSequence && expected > 2;
}

/// "00:01:02.500" as seconds.
double secondsOf(const QString& time) {
    const QStringList parts = time.split(u':');
    return parts.size() == 3 ? parts[0].toInt() * 3600 + parts[1].toInt() * 60 + parts[2].toDouble()
                             : -1;
}

const QStringList chapterTexts{
    QStringLiteral("The First Chapter.\n\nIt begins with a short sentence or two.\n\n"),
    QStringLiteral("Second Chapter.\n\nThe middle part is a good deal longer than the others, "
                   "and it takes its time to say so.\n\n"),
    QStringLiteral("The End.\n\nThat is all.")};

}  // namespace

class TestSpeechExport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        testSpeechRuntime().warmUpEngine();
        QVERIFY(folder.isValid());
    }

    void namesAndFilters_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("format");  // -1: none
        QTest::newRow("wav") << "talk.wav" << int(AudioFileFormat::Wav);
        QTest::newRow("capitals") << "/home/a/TALK.FLAC" << int(AudioFileFormat::Flac);
        QTest::newRow("ogg") << "talk.ogg" << int(AudioFileFormat::OggVorbis);
        QTest::newRow("oga") << "talk.oga" << int(AudioFileFormat::OggVorbis);
        QTest::newRow("opus") << "talk.opus" << int(AudioFileFormat::Opus);
        QTest::newRow("dots in the name") << "my.talk.v2.mp3" << int(AudioFileFormat::Mp3);
        QTest::newRow("other extension") << "talk.wav.txt" << -1;
        QTest::newRow("no extension") << "talk" << -1;
        QTest::newRow("folder with a dot") << "/tmp/a.wav/talk" << -1;
    }

    void namesAndFilters() {
        QFETCH(QString, fileName);
        QFETCH(int, format);
        const std::optional<AudioFileFormat> found = AudioFileFormat::forFileName(fileName);
        QCOMPARE(found ? int(found->type()) : -1, format);
        if (!found) return;
        // The dialog's choice leads back to the same format, and offers the extension.
        QVERIFY(AudioFileFormat::filterNames().contains(found->filterName()));
        QCOMPARE(AudioFileFormat::forFilterName(found->filterName()), found);
        QVERIFY(found->filterName().contains(QStringLiteral("*.") +
                                             QFileInfo(fileName).suffix().toLower()));
    }

    void eachFormat_data() {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("sndfileFormat");
        QTest::addColumn<int>("sampleRate");
        QTest::newRow("WAV") << "wav" << (SF_FORMAT_WAV | SF_FORMAT_PCM_16) << 22050;
        QTest::newRow("FLAC") << "flac" << (SF_FORMAT_FLAC | SF_FORMAT_PCM_16) << 22050;
        QTest::newRow("Ogg Vorbis") << "ogg" << (SF_FORMAT_OGG | SF_FORMAT_VORBIS) << 22050;
        QTest::newRow("Opus") << "opus" << (SF_FORMAT_OGG | SF_FORMAT_OPUS) << 48000;
        QTest::newRow("MP3") << "mp3" << (SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III) << 22050;
    }

    // Each format holds the sentence as the voice speaks it: the same length as the memory
    // sink's recording, at the format's rate, with its title, and half the level at half the
    // volume.
    void eachFormat() {
        QFETCH(QString, suffix);
        QFETCH(int, sndfileFormat);
        QFETCH(int, sampleRate);
        const QString folderPath = folder.filePath(QStringLiteral("formats-") + suffix);
        QVERIFY(QDir().mkpath(folderPath));
        const QString loud = folderPath + QStringLiteral("/Fox sentence.") + suffix;
        const QString quiet = folderPath + QStringLiteral("/quiet.") + suffix;

        const Outcome saved = exportSpeech(requestFor(loud));
        QCOMPARE(saved.state, SpeechExportState::Saved);
        QVERIFY(saved.message.isEmpty());
        SpeechExportRequest half = requestFor(quiet);
        half.volume = 50;
        QCOMPARE(exportSpeech(half).state, SpeechExportState::Saved);
        QCOMPARE(FileFaults::entries(folderPath),
                 QStringList({loud.section('/', -1), quiet.section('/', -1)}));

        const Decoded file = decode(loud);
        QVERIFY(file.ok);
        QCOMPARE(file.format, sndfileFormat);
        QCOMPARE(file.sampleRate, sampleRate);
        QCOMPARE(file.title, QStringLiteral("Fox sentence"));
        const std::vector<int16_t> spoken = spokenIntoMemory(sentence);
        const double spokenSeconds = double(spoken.size()) / 22050;
        QVERIFY2(std::abs(file.seconds() - spokenSeconds) <= 0.02 * spokenSeconds,
                 qPrintable(QStringLiteral("%1 s in the file, %2 s spoken")
                                .arg(file.seconds())
                                .arg(spokenSeconds)));

        const double ratio = rms(decode(quiet).samples) / rms(file.samples);
        QVERIFY2(std::abs(ratio - 0.5) < 0.03, qPrintable(QString::number(ratio)));

        // Progress ends with the whole text and the file's length.
        QVERIFY(!saved.progress.empty());
        QCOMPARE(saved.progress.back().textDone, 1.0);
        QVERIFY(std::abs(saved.progress.back().secondsWritten - file.seconds()) < 0.01);
    }

    // A set of three files, one per chapter, in each format: each holds its chapter's speech
    // with its title, album and track read back, and progress covers the whole set.
    void chapterSet_data() { eachFormat_data(); }
    void chapterSet() {
        QFETCH(QString, suffix);
        const QString folderPath = folder.filePath(QStringLiteral("set-") + suffix);
        QVERIFY(QDir().mkpath(folderPath));
        QList<SpeechExportRequest> set;
        for (qsizetype i = 0; i < chapterTexts.size(); ++i) {
            SpeechExportRequest request =
                requestFor(QStringLiteral("%1/0%2 Part.%3").arg(folderPath).arg(i + 1).arg(suffix),
                           chapterTexts[i]);
            request.format = *AudioFileFormat::forFileName(request.path);
            request.tags = {QStringLiteral("Chapter %1 – Ä").arg(i + 1), QStringLiteral("The Book"),
                            int(i + 1)};
            set.append(request);
        }
        SpeechExport exporter(testSpeechRuntime().voiceMaker());
        std::vector<SpeechExportProgress> progress;
        connect(&exporter, &SpeechExport::progressed,
                [&](SpeechExportProgress p) { progress.push_back(p); });
        QSignalSpy finished(&exporter, &SpeechExport::finished);
        QVERIFY(exporter.start(set));
        QVERIFY(exporter.isRunning());
        QVERIFY(!exporter.start(set));
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().at(0).value<SpeechExportState>(), SpeechExportState::Saved);
        QCOMPARE(exporter.filesSaved(), 3);
        QCOMPARE(FileFaults::entries(folderPath).size(), 3);

        double seconds = 0;
        for (qsizetype i = 0; i < set.size(); ++i) {
            const Decoded file = decode(set[i].path);
            QVERIFY(file.ok);
            QCOMPARE(file.title, set[i].tags.title);
            QCOMPARE(file.album, QStringLiteral("The Book"));
            QCOMPARE(file.track, QString::number(i + 1));
            const std::vector<int16_t> spoken = spokenIntoMemory(chapterTexts[i]);
            const double spokenSeconds = double(spoken.size()) / 22050;
            QVERIFY2(std::abs(file.seconds() - spokenSeconds) <= 0.02 * spokenSeconds + 0.01,
                     qPrintable(QStringLiteral("%1 s in file %2, %3 s spoken")
                                    .arg(file.seconds())
                                    .arg(i + 1)
                                    .arg(spokenSeconds)));
            seconds += file.seconds();
        }
        QVERIFY(!progress.empty());
        QList<int> filesSeen;
        for (size_t i = 0; i < progress.size(); ++i) {
            QCOMPARE(progress[i].files, 3);
            if (!filesSeen.contains(progress[i].file)) filesSeen.append(progress[i].file);
            if (i == 0) continue;
            QVERIFY(progress[i].textDone >= progress[i - 1].textDone);
            QVERIFY(progress[i].secondsWritten >= progress[i - 1].secondsWritten);
        }
        QCOMPARE(filesSeen, QList<int>({1, 2, 3}));
        QCOMPARE(progress.back().textDone, 1.0);
        QVERIFY(std::abs(progress.back().secondsWritten - seconds) < 0.05);
    }

    // Cancel while the second file is written: the first stays whole, nothing of the others
    // is left, not even a temporary file.
    void cancelASet() {
        const QString folderPath = folder.filePath(QStringLiteral("set-cancelled"));
        QVERIFY(QDir().mkpath(folderPath));
        QList<SpeechExportRequest> set;
        for (int i = 1; i <= 3; ++i) {
            SpeechExportRequest request = requestFor(
                QStringLiteral("%1/0%2.ogg").arg(folderPath).arg(i), longText(i == 1 ? 2 : 40));
            request.format = AudioFileFormat::OggVorbis;
            request.chapters = {{QStringLiteral("Start"), 0}};  // with its staging file
            set.append(request);
        }
        SpeechExport exporter(testSpeechRuntime().voiceMaker());
        int writing = 0;
        connect(&exporter, &SpeechExport::stateChanged, [&](SpeechExportState state) {
            if (state == SpeechExportState::Writing && ++writing == 2) exporter.cancel();
        });
        QSignalSpy finished(&exporter, &SpeechExport::finished);
        QVERIFY(exporter.start(set));
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().at(0).value<SpeechExportState>(), SpeechExportState::Cancelled);
        QCOMPARE(exporter.filesSaved(), 1);
        QCOMPARE(FileFaults::entries(folderPath), QStringList{QStringLiteral("01.ogg")});
        const QString difference =
            speechDifference(decode(set[0].path).samples, spokenIntoMemory(set[0].text));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // One Ogg file with chapters gets CHAPTERnnn and CHAPTERnnnNAME comments at the times the
    // chapters are heard, and still holds all of its speech. Many long titles take the comment
    // header over more pages, and every audio page after it is renumbered.
    void chapterMarks_data() {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("extraChapters");
        QTest::newRow("Ogg Vorbis") << "ogg" << 0;
        QTest::newRow("Opus") << "opus" << 0;
        QTest::newRow("Ogg Vorbis, a header of several pages") << "ogg" << 200;
        QTest::newRow("Opus, a header of several pages") << "opus" << 200;
    }
    void chapterMarks() {
        QFETCH(QString, suffix);
        QFETCH(int, extraChapters);
        SpeechExportRequest request =
            requestFor(folder.filePath(
                           QStringLiteral("marks-%1-%2.%3").arg(extraChapters).arg(suffix, suffix)),
                       chapterTexts.join(QString()));
        request.format = *AudioFileFormat::forFileName(request.path);
        const QStringList titles{QStringLiteral("The First Chapter"),
                                 QStringLiteral("Second Chapter"), QStringLiteral("The End – Ö")};
        qsizetype offset = 0;
        for (qsizetype i = 0; i < titles.size(); ++i) {
            request.chapters.append({titles[i], offset});
            offset += chapterTexts[i].size();
        }
        // Sections at the last chapter's start, with titles of 500 characters.
        for (int i = 0; i < extraChapters; ++i)
            request.chapters.append({QString(500, QChar(u'a' + i % 26)), offset - 10});
        QCOMPARE(exportSpeech(request).state, SpeechExportState::Saved);

        QVERIFY(pagesInSequence(request.path));
        const QStringList comments = oggComments(request.path);
        QCOMPARE(comments.filter(QStringLiteral("CHAPTER")).size(), 2 * request.chapters.size());
        QVERIFY(
            comments.contains(QStringLiteral("TITLE=marks-%1-%2").arg(extraChapters).arg(suffix)));
        QCOMPARE(comments.indexOf(QStringLiteral("CHAPTER001=00:00:00.000")) + 1,
                 comments.indexOf(QStringLiteral("CHAPTER001NAME=The First Chapter")));
        QVERIFY(comments.contains(QStringLiteral("CHAPTER003NAME=The End – Ö")));
        // Each chapter starts where its first word is heard: the first sound after the speech
        // of the chapter before it (which ends in silence) from that one's start.
        const Decoded file = decode(request.path);
        QVERIFY(file.ok);
        double before = 0;
        for (qsizetype i = 0; i < titles.size(); ++i) {
            const QString key = QStringLiteral("CHAPTER%1=").arg(i + 1, 3, 10, QLatin1Char('0'));
            const QStringList found = comments.filter(key);
            QCOMPARE(found.size(), 1);
            const double at = secondsOf(found.first().mid(key.size()));
            // The pause between the chapters: the first quarter second of silence near the end
            // of the one before (its length alone differs a little from run to run).
            const auto quiet = [&](size_t sample) { return std::abs(file.samples[sample]) < 1000; };
            const size_t pause = size_t(0.25 * file.sampleRate);
            size_t onset = size_t(std::max(0.0, before - 0.4) * file.sampleRate);
            for (size_t silent = 0; i > 0 && onset < file.samples.size() && silent < pause; ++onset)
                silent = quiet(onset) ? silent + 1 : 0;
            while (i > 0 && onset < file.samples.size() && quiet(onset)) ++onset;
            const double heard = double(onset) / file.sampleRate;
            QVERIFY2(std::abs(at - heard) < 0.1,
                     qPrintable(QStringLiteral("%1 at %2 s, its first sound at %3 s")
                                    .arg(key)
                                    .arg(at)
                                    .arg(heard)));
            before = at + double(spokenIntoMemory(chapterTexts[i]).size()) / 22050;
        }
        const double spoken = double(spokenIntoMemory(request.text).size()) / 22050;
        QVERIFY2(
            std::abs(file.seconds() - spoken) <= 0.02 * spoken,
            qPrintable(
                QStringLiteral("%1 s in the file, %2 s spoken").arg(file.seconds()).arg(spoken)));
    }

    // Rate 10 is three times as fast as rate 0: a third of the length.
    void rate() {
        SpeechExportRequest normal = requestFor(folder.filePath(QStringLiteral("rate0.wav")));
        SpeechExportRequest fast = requestFor(folder.filePath(QStringLiteral("rate10.wav")));
        fast.rate = 10;
        QCOMPARE(exportSpeech(normal).state, SpeechExportState::Saved);
        QCOMPARE(exportSpeech(fast).state, SpeechExportState::Saved);
        const double ratio = decode(fast.path).seconds() / decode(normal.path).seconds();
        QVERIFY2(ratio > 0.3 && ratio < 0.37, qPrintable(QString::number(ratio)));
    }

    // Pitch 100 is half an octave above 50, in the same time.
    void pitch() {
        SpeechExportRequest normal = requestFor(folder.filePath(QStringLiteral("pitch50.wav")));
        SpeechExportRequest high = requestFor(folder.filePath(QStringLiteral("pitch100.wav")));
        high.pitch = 100;
        QCOMPARE(exportSpeech(normal).state, SpeechExportState::Saved);
        QCOMPARE(exportSpeech(high).state, SpeechExportState::Saved);
        const Decoded low = decode(normal.path), raised = decode(high.path);
        const double ratio =
            medianF0(raised.samples, raised.sampleRate) / medianF0(low.samples, low.sampleRate);
        QVERIFY2(std::abs(ratio / std::sqrt(2.0) - 1) < 0.12, qPrintable(QString::number(ratio)));
        QVERIFY(std::abs(raised.seconds() / low.seconds() - 1) < 0.05);
    }

    // Progress follows the words into the file: it never goes back, and ends with all of it.
    void progress() {
        const QString text = longText().left(1500);
        const Outcome saved =
            exportSpeech(requestFor(folder.filePath(QStringLiteral("progress.mp3")), text));
        QCOMPARE(saved.state, SpeechExportState::Saved);
        QVERIFY(saved.progress.size() >= 2);
        for (size_t i = 1; i < saved.progress.size(); ++i) {
            QVERIFY(saved.progress[i].textDone >= saved.progress[i - 1].textDone);
            QVERIFY(saved.progress[i].secondsWritten >= saved.progress[i - 1].secondsWritten);
        }
        QCOMPARE(saved.progress.back().textDone, 1.0);
        QVERIFY(std::abs(saved.progress.back().secondsWritten -
                         decode(folder.filePath(QStringLiteral("progress.mp3"))).seconds()) < 0.01);
    }

    void cancel_data() {
        QTest::addColumn<bool>("whileWriting");
        QTest::newRow("at once") << false;
        QTest::newRow("while writing") << true;
    }

    // A cancelled export leaves nothing behind, and an older file of that name whole.
    void cancel() {
        QFETCH(bool, whileWriting);
        const QString folderPath = folder.filePath(QStringLiteral("cancel-%1").arg(whileWriting));
        QVERIFY(QDir().mkpath(folderPath));
        const QString path = folderPath + QStringLiteral("/speech.ogg");
        const QByteArray old("an older file");
        QVERIFY(FileFaults::writeBytes(path, old));

        SpeechExport exporter(testSpeechRuntime().voiceMaker());
        QSignalSpy finished(&exporter, &SpeechExport::finished);
        QSignalSpy progressed(&exporter, &SpeechExport::progressed);
        SpeechExportRequest request = requestFor(path, longText(400));
        request.format = AudioFileFormat::OggVorbis;
        QVERIFY(exporter.start(request));
        QVERIFY(!exporter.start(request));  // one at a time
        if (whileWriting) {
            QVERIFY(progressed.wait(10000));
            QCOMPARE(exporter.state(), SpeechExportState::Writing);
        }
        exporter.cancel();
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.first().at(0).value<SpeechExportState>(), SpeechExportState::Cancelled);
        QVERIFY(!exporter.isRunning());
        QCOMPARE(FileFaults::contents(path), old);
        QCOMPARE(FileFaults::entries(folderPath), QStringList{QStringLiteral("speech.ogg")});
    }

    // Destroying a running export cancels it: nothing is left, and no signal comes after.
    void destroyWhileWriting() {
        const QString folderPath = folder.filePath(QStringLiteral("destroyed"));
        QVERIFY(QDir().mkpath(folderPath));
        {
            SpeechExport exporter(testSpeechRuntime().voiceMaker());
            QSignalSpy progressed(&exporter, &SpeechExport::progressed);
            QVERIFY(
                exporter.start(requestFor(folderPath + QStringLiteral("/a.wav"), longText(400))));
            QVERIFY(progressed.wait(10000));
        }
        QVERIFY(FileFaults::entries(folderPath).isEmpty());
    }

    void cannotCreate_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("unwritable folder") << "immutable";
        QTest::newRow("missing folder") << "missing";
        QTest::newRow("a folder's name") << "folder";
    }

    // A file that cannot be made fails with its path and the system's reason; the folder is
    // left as it was.
    void cannotCreate() {
        QFETCH(QString, where);
        const QString folderPath = folder.filePath(QStringLiteral("cannot-") + where);
        QVERIFY(QDir().mkpath(folderPath));
        QString path = folderPath + QStringLiteral("/speech.flac");
        std::unique_ptr<FileFaults::Immutable> immutable;
        if (where == QLatin1String("immutable")) {
            immutable = std::make_unique<FileFaults::Immutable>(folderPath);
            if (!immutable->ok()) QSKIP("chattr +i is not available here");
        } else if (where == QLatin1String("missing")) {
            path = folderPath + QStringLiteral("/no such folder/speech.flac");
        } else {
            QVERIFY(QDir().mkpath(path));
        }
        const QStringList before = FileFaults::entries(folderPath);

        const Outcome outcome = exportSpeech(requestFor(path));
        QCOMPARE(outcome.state, SpeechExportState::Failed);
        const QString start = QStringLiteral("Cannot create file \"%1\". ").arg(path);
        QVERIFY2(outcome.message.startsWith(start) && outcome.message.size() > start.size() + 3,
                 qPrintable(outcome.message));
        QCOMPARE(FileFaults::entries(folderPath), before);
    }

    // A disk that fills up while the speech is written: the system's reason, the older file
    // whole, no temporary file left.
    void fullDisk() {
        const QString mountPoint = folder.filePath(QStringLiteral("small-disk"));
        FileFaults::SmallDisk disk(mountPoint, QStringLiteral("256k"));
        if (!disk.ok()) QSKIP("Cannot mount a small tmpfs here (it needs root)");
        const QString path = mountPoint + QStringLiteral("/speech.wav");
        const QByteArray old(100 * 1024, 'x');
        QVERIFY(FileFaults::writeBytes(path, old));

        const Outcome outcome = exportSpeech(requestFor(path, longText()));
        QCOMPARE(outcome.state, SpeechExportState::Failed);
        QCOMPARE(
            outcome.message,
            QStringLiteral("Cannot create file \"%1\". %2").arg(path, qt_error_string(ENOSPC)));
        QCOMPARE(FileFaults::contents(path), old);
        QCOMPARE(FileFaults::entries(mountPoint), QStringList{QStringLiteral("speech.wav")});
    }

    void nothingToSay_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("blank") << QStringLiteral(" \r\n\t ");
    }

    // Nothing to say writes nothing, and an older file stays as it was.
    void nothingToSay() {
        QFETCH(QString, text);
        const QString path = folder.filePath(QStringLiteral("nothing.mp3"));
        QVERIFY(FileFaults::writeBytes(path, "older"));
        const Outcome outcome = exportSpeech(requestFor(path, text));
        QCOMPARE(outcome.state, SpeechExportState::NothingToSay);
        QVERIFY(outcome.message.isEmpty());
        QCOMPARE(FileFaults::contents(path), QByteArray("older"));
    }

    // The voice's own failure is the export's, with its reason; no file is made.
    void voiceFails() {
        const QString path = folder.filePath(QStringLiteral("no-voice.wav"));
        SpeechExportRequest request = requestFor(path);
        request.voiceId = QStringLiteral("xx/no-such-voice");
        request.voiceDescription = QStringLiteral("Nobody");
        const Outcome outcome = exportSpeech(request);
        QCOMPARE(outcome.state, SpeechExportState::Failed);
        QVERIFY2(outcome.message.contains(QStringLiteral("\"Nobody\"")),
                 qPrintable(outcome.message));
        QVERIFY(!QFileInfo::exists(path));
    }

    // An export and a voice heard at the same time each get all of their own speech. The
    // voice wants audio every quarter of a second, and the export gives way to it at a
    // sentence each time, then goes on from that sentence.
    void alongsideSpeech() {
        const QString other = QStringLiteral("Meanwhile another voice says something else.");
        const std::vector<int16_t> expectedOther = spokenIntoMemory(other);
        const QString text = longText(100);
        const std::vector<int16_t> expectedFile = spokenIntoMemory(text);

        auto sink = std::make_shared<MemoryAudioSink>(MemoryAudioSink::Pacing::RealTime);
        auto voice = queryInterface<ISpeechVoice>(testSpeechRuntime().createVoice(sink));
        QVERIFY(voice->Speak(other, SVSFlagsAsync, nullptr).ok);
        const QString path = folder.filePath(QStringLiteral("alongside.wav"));
        QCOMPARE(exportSpeech(requestFor(path, text)).state, SpeechExportState::Saved);
        bool done = false;
        voice->WaitUntilDone(20000, &done);
        QVERIFY(done);
        QString difference = speechDifference(sink->samples(), expectedOther);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        difference = speechDifference(decode(path).samples, expectedFile);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

private:
    QTemporaryDir folder;
};

QTEST_GUILESS_MAIN(TestSpeechExport)
#include "tst_speech_export.moc"
