#include "export/AudioFileFormat.h"

#include <sndfile.h>

#include <QFileInfo>

namespace {

// Opus encodes at 8, 12, 16, 24 or 48 kHz only; 48 kHz is what every player expects of it.
constexpr int kOpusSampleRate = 48000;

// MP3: 64 kbit/s at a constant rate. Speech is mono and at 22050 Hz is MPEG-2 Layer III, where
// 64 kbit/s is clean for a voice (podcasts use it), and a constant rate lets every player show
// the right length and seek without a table. libsndfile spreads the level over MPEG-2's bit
// rates from 160 (level 0) down to 8 kbit/s (level 1): 64 is (160 - 64) / (160 - 8).
constexpr double kMp3Level = (160.0 - 64.0) / (160.0 - 8.0);

// Ogg Vorbis: libsndfile's quality is 1 - level; 0.3 (oggenc's -q 3) gives about 50 kbit/s
// for mono speech at 22050 Hz, comparable to the MP3 above in a smaller file.
constexpr double kVorbisLevel = 0.7;

// Opus: 64 kbit/s, near transparent for a voice. Below about 50 kbit/s libopus codes speech
// with its SILK coder, which at the complexity libsndfile gives it runs at some 80 times real
// time on our machines, slower than the engine speaks; from there up it uses CELT, over three
// times as fast. 64 keeps a margin above that switch, at the size of the MP3 below. libsndfile
// spreads the level linearly over 256 (level 0) down to 6 kbit/s (level 1).
constexpr double kOpusLevel = (256.0 - 64.0) / (256.0 - 6.0);

struct FormatInfo {
    AudioFileFormat::Type type;
    const char* filter;  // translated through AudioFileFormat's context
    QStringList suffixes;
    int sndfileFormat;
    int fixedSampleRate;  // 0: the speech's own rate
    AudioFileFormat::Encoding encoding;
};

const QList<FormatInfo>& formats() {
    // FLAC keeps libsndfile's default level (FLAC's own 5): lossless either way, and the
    // higher levels cost time for a few per cent of size.
    static const QList<FormatInfo> table{
        {AudioFileFormat::Wav,
         QT_TRANSLATE_NOOP("AudioFileFormat", "WAV audio (*.wav)"),
         {QStringLiteral("wav")},
         SF_FORMAT_WAV | SF_FORMAT_PCM_16,
         0,
         {}},
        {AudioFileFormat::Flac,
         QT_TRANSLATE_NOOP("AudioFileFormat", "FLAC audio (*.flac)"),
         {QStringLiteral("flac")},
         SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
         0,
         {}},
        {AudioFileFormat::OggVorbis,
         QT_TRANSLATE_NOOP("AudioFileFormat", "Ogg Vorbis audio (*.ogg *.oga)"),
         {QStringLiteral("ogg"), QStringLiteral("oga")},
         SF_FORMAT_OGG | SF_FORMAT_VORBIS,
         0,
         {std::nullopt, kVorbisLevel}},
        {AudioFileFormat::Opus,
         QT_TRANSLATE_NOOP("AudioFileFormat", "Opus audio (*.opus)"),
         {QStringLiteral("opus")},
         SF_FORMAT_OGG | SF_FORMAT_OPUS,
         kOpusSampleRate,
         {std::nullopt, kOpusLevel}},
        {AudioFileFormat::Mp3,
         QT_TRANSLATE_NOOP("AudioFileFormat", "MP3 audio (*.mp3)"),
         {QStringLiteral("mp3")},
         SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III,
         0,
         {SF_BITRATE_MODE_CONSTANT, kMp3Level}},
    };
    return table;
}

const FormatInfo& infoOf(AudioFileFormat::Type type) {
    for (const FormatInfo& info : formats())
        if (info.type == type) return info;
    return formats().front();  // every Type is in the table
}

}  // namespace

QList<AudioFileFormat> AudioFileFormat::all() {
    QList<AudioFileFormat> list;
    for (const FormatInfo& info : formats()) list.append(AudioFileFormat(info.type));
    return list;
}

std::optional<AudioFileFormat> AudioFileFormat::forFileName(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    for (const FormatInfo& info : formats())
        if (info.suffixes.contains(suffix)) return AudioFileFormat(info.type);
    return std::nullopt;
}

std::optional<AudioFileFormat> AudioFileFormat::forFilterName(const QString& filter) {
    for (const FormatInfo& info : formats())
        if (tr(info.filter) == filter) return AudioFileFormat(info.type);
    return std::nullopt;
}

QStringList AudioFileFormat::filterNames() {
    QStringList patterns;
    for (const FormatInfo& info : formats())
        for (const QString& suffix : info.suffixes) patterns.append(QStringLiteral("*.") + suffix);
    QStringList names{tr("All supported audio (%1)").arg(patterns.join(u' '))};
    for (const FormatInfo& info : formats()) names.append(tr(info.filter));
    return names;
}

QString AudioFileFormat::filterName() const {
    return tr(infoOf(kind).filter);
}

QStringList AudioFileFormat::suffixes() const {
    return infoOf(kind).suffixes;
}

int AudioFileFormat::fileSampleRate(int speechRate) const {
    const int fixed = infoOf(kind).fixedSampleRate;
    return fixed > 0 ? fixed : speechRate;
}

int AudioFileFormat::sndfileFormat() const {
    return infoOf(kind).sndfileFormat;
}

AudioFileFormat::Encoding AudioFileFormat::encoding() const {
    return infoOf(kind).encoding;
}

bool AudioFileFormat::keepsChapterMarks() const {
    return kind == OggVorbis || kind == Opus;
}
