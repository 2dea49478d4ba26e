#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

/// What a file says of itself, where its format keeps it (every format libsndfile writes here
/// keeps all three: RIFF INFO in WAV, Vorbis comments in FLAC, Ogg Vorbis and Opus, ID3v2 in MP3).
struct AudioFileTags {
    QString title;  // empty: the file's base name
    QString album;  // empty: none
    int track = 0;  // 0: none
};

/// A kind of audio file that speech can be saved as: how its files are named, how the file
/// dialog lists it, and how libsndfile writes it. Speech is 16-bit mono at the engine's own
/// rate (22050 Hz for espeak-ng's voices); every format keeps that rate except Opus, which
/// only encodes at a few fixed rates and gets 48000 Hz.
class AudioFileFormat {
    Q_DECLARE_TR_FUNCTIONS(AudioFileFormat)
public:
    enum Type { Wav, Flac, OggVorbis, Opus, Mp3 };

    constexpr AudioFileFormat(Type type) : kind(type) {}

    /// Every format, in the order the file dialog lists them.
    static QList<AudioFileFormat> all();
    /// The format a file name's extension names (.wav, .flac, .ogg or .oga, .opus, .mp3, in
    /// any case); none for any other name.
    static std::optional<AudioFileFormat> forFileName(const QString& fileName);
    /// The format whose filterName() this is; none for any other text (the filter for every
    /// format too).
    static std::optional<AudioFileFormat> forFilterName(const QString& filter);
    /// The file dialog's filters: first one for every format, "All supported audio (*.wav
    /// *.flac …)", then each format's filterName(), for QFileDialog::setNameFilters.
    static QStringList filterNames();

    Type type() const { return kind; }
    /// What the file dialog lists, translated: "Ogg Vorbis audio (*.ogg *.oga)".
    QString filterName() const;
    /// The extensions its files have, without dots; the first is the one a new name gets.
    QStringList suffixes() const;
    /// The rate the file is written at for speech made at speechRate.
    int fileSampleRate(int speechRate) const;
    /// The format code libsndfile opens the file with (major format and encoding).
    int sndfileFormat() const;

    /// The encoder settings chosen for speech, sent to libsndfile before the first sample;
    /// unset ones keep libsndfile's default.
    struct Encoding {
        std::optional<int> bitrateMode;          // SFC_SET_BITRATE_MODE
        std::optional<double> compressionLevel;  // SFC_SET_COMPRESSION_LEVEL, 0 … 1
    };
    Encoding encoding() const;
    /// True for the formats whose comments can mark chapters (Ogg Vorbis and Opus).
    bool keepsChapterMarks() const;

    friend bool operator==(AudioFileFormat a, AudioFileFormat b) { return a.kind == b.kind; }

private:
    Type kind;
};
