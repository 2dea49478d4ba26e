#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <span>

#include "export/AudioFileFormat.h"

class EncoderThread;
class QFileDevice;
class QSaveFile;
class QTemporaryFile;
class SampleRateConverter;
struct sf_private_tag;

/// Writes 16-bit mono speech into an audio file, atomically: libsndfile encodes into a
/// temporary file beside the target (QSaveFile), which replaces the target only when finish()
/// succeeds. Until then, and whatever fails, an older file of that name stays whole, and
/// nothing of the new one is left behind. Samples stream through, so memory stays small
/// whatever the length; Opus is first converted to its own rate (libsoxr). The encoder runs on
/// a thread of its own (EncoderThread), so encoding overlaps with the caller's work.
///
/// Comments known only at the end (chapter marks) go into an Ogg file's comment header: then
/// libsndfile writes into a hidden temporary file beside the target, which finish() copies into
/// the new file with the comments added (OggComments).
///
/// Every failure ends the file: the call returns false and errorString() says
/// "Cannot create file "<path>". <reason>" with the system's or libsndfile's reason. Not
/// thread-safe: one thread uses a writer from opening to its end.
class AudioFileWriter {
    Q_DECLARE_TR_FUNCTIONS(AudioFileWriter)
public:
    AudioFileWriter(QString path, AudioFileFormat format, AudioFileTags tags = {});
    /// Discards the file unless finish() succeeded.
    ~AudioFileWriter();

    /// Creates the temporary file for speech at speechSampleRate, with the format's encoder
    /// settings and the tags (the file's base name as title when it has none). With
    /// commentsAtFinish (only for formats that keepsChapterMarks()), finish() takes comments.
    bool open(int speechSampleRate, bool commentsAtFinish = false);
    bool write(const int16_t* samples, size_t count);
    /// Completes the file, with comments ("KEY=value") added when it was opened for them, and
    /// puts it in place of any older one.
    bool finish(const QList<QByteArray>& comments = {});
    /// Drops what was written; any older file stays as it was.
    void cancel();

    QString errorString() const { return failure; }
    /// Speech samples written so far (at the speech's rate).
    uint64_t samplesWritten() const { return written; }
    int fileSampleRate() const { return fileRate; }

    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

private:
    enum class State {
        Unopened,
        Open,      // samples may be written; the file has its temporary name
        Finished,  // final: the file is in place
        Discarded  // final: cancelled or failed; nothing was left behind
    };

    bool applySettings();
    bool encode(std::span<const float> converted);
    /// On the encoder's thread, after each block.
    void startWriteBack();
    /// Ends the file with the reason; returns false for the caller to pass on.
    bool fail(const QString& reason);
    /// Why the last libsndfile call failed: the file's own error first, else libsndfile's.
    QString sndfileReason() const;
    void discard();

    const QString path;
    const AudioFileFormat format;
    const AudioFileTags tags;
    State state = State::Unopened;
    QString failure;
    std::unique_ptr<QSaveFile> file;
    std::unique_ptr<QTemporaryFile> staging;  // with comments at the end: libsndfile's output
    QFileDevice* output = nullptr;            // what libsndfile writes into
    sf_private_tag* sndfile = nullptr;
    std::unique_ptr<SampleRateConverter> converter;
    std::unique_ptr<EncoderThread> encoder;  // while open: the only one touching the file
    int fileRate = 0;
    uint64_t written = 0;
    qint64 writtenBack = 0;   // bytes of the file already handed to the disk
    qint64 previousStep = 0;  // where the step before the last one handed over began
};
