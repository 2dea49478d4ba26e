#include "export/AudioFileWriter.h"

#include <fcntl.h>
#include <sndfile.h>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cstdio>

#include "export/EncoderThread.h"
#include "export/OggComments.h"
#include "export/SampleRateConverter.h"

namespace {

// The written part of the file is sent on to the disk every so many bytes (see write()).
constexpr qint64 kWriteBackBytes = 8 * 1024 * 1024;

// libsndfile writes through these into the QSaveFile, so the encoded file goes to its
// temporary name and is renamed only on commit. They are called from libsndfile's C code:
// nothing may unwind out of them, and a failure is a short count or -1, which libsndfile
// reports; the device keeps its own error for the message.

QIODevice& deviceOf(void* userData) {
    return *static_cast<QIODevice*>(userData);
}

sf_count_t deviceLength(void* userData) {
    try {
        return deviceOf(userData).size();
    } catch (...) {
        return -1;
    }
}

sf_count_t deviceSeek(sf_count_t offset, int whence, void* userData) {
    try {
        QIODevice& device = deviceOf(userData);
        qint64 target = offset;
        if (whence == SEEK_CUR) target += device.pos();
        if (whence == SEEK_END) target += device.size();
        return target >= 0 && device.seek(target) ? target : -1;
    } catch (...) {
        return -1;
    }
}

sf_count_t deviceRead(void* data, sf_count_t count, void* userData) {
    try {
        const qint64 got = deviceOf(userData).read(static_cast<char*>(data), count);
        return got > 0 ? got : 0;
    } catch (...) {
        return 0;
    }
}

sf_count_t deviceWrite(const void* data, sf_count_t count, void* userData) {
    sf_count_t done = 0;
    try {
        // A short write is tried again: a full disk then fails with its own reason, which the
        // device keeps, where the short count alone would say nothing.
        while (done < count) {
            const qint64 put =
                deviceOf(userData).write(static_cast<const char*>(data) + done, count - done);
            if (put <= 0) break;
            done += put;
        }
    } catch (...) {
    }
    return done;
}

sf_count_t deviceTell(void* userData) {
    try {
        return deviceOf(userData).pos();
    } catch (...) {
        return -1;
    }
}

SF_VIRTUAL_IO deviceIo{deviceLength, deviceSeek, deviceRead, deviceWrite, deviceTell};

}  // namespace

AudioFileWriter::AudioFileWriter(QString filePath, AudioFileFormat fileFormat,
                                 AudioFileTags fileTags)
    : path(std::move(filePath)), format(fileFormat), tags(std::move(fileTags)) {}

AudioFileWriter::~AudioFileWriter() {
    discard();
}

bool AudioFileWriter::open(int speechSampleRate, bool commentsAtFinish) {
    if (state != State::Unopened) return false;
    state = State::Open;
    file = std::make_unique<QSaveFile>(path);
    // Unbuffered: libsndfile hands over blocks of its own, and each write's failure is then
    // seen with the system's reason at once.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return fail(file->errorString());
    output = file.get();
    if (commentsAtFinish && format.keepsChapterMarks()) {
        // Beside the target, as QSaveFile's own, so a folder that takes one takes the other.
        staging = std::make_unique<QTemporaryFile>(
            QFileInfo(path).dir().filePath(QStringLiteral(".parlevo-XXXXXX.part")));
        if (!staging->open()) return fail(staging->errorString());
        output = staging.get();
    }

    fileRate = format.fileSampleRate(speechSampleRate);
    if (fileRate != speechSampleRate) {
        converter = std::make_unique<SampleRateConverter>(speechSampleRate, fileRate);
        if (!converter->error().isEmpty()) return fail(converter->error());
    }
    SF_INFO info{};
    info.samplerate = fileRate;
    info.channels = 1;
    info.format = format.sndfileFormat();
    sndfile = sf_open_virtual(&deviceIo, SFM_WRITE, &info, output);
    if (!sndfile) return fail(sndfileReason());
    return applySettings();
}

bool AudioFileWriter::applySettings() {
    const AudioFileFormat::Encoding encoding = format.encoding();
    if (encoding.bitrateMode) {
        int mode = *encoding.bitrateMode;
        // libsndfile answers this command with 0 either way: asking back tells.
        sf_command(sndfile, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
        if (sf_command(sndfile, SFC_GET_BITRATE_MODE, nullptr, 0) != mode)
            return fail(sndfileReason());
    }
    if (encoding.compressionLevel) {
        double level = *encoding.compressionLevel;
        if (sf_command(sndfile, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level) != SF_TRUE)
            return fail(sndfileReason());
    }
    // A title helps players list the file. libsndfile keeps tags in every format here; MP3
    // writes them before its first frame, so they are set before any sample.
    const QByteArray title =
        (tags.title.isEmpty() ? QFileInfo(path).completeBaseName() : tags.title).toUtf8();
    sf_set_string(sndfile, SF_STR_TITLE, title.constData());
    if (!tags.album.isEmpty())
        sf_set_string(sndfile, SF_STR_ALBUM, tags.album.toUtf8().constData());
    if (tags.track > 0)
        sf_set_string(sndfile, SF_STR_TRACKNUMBER, QByteArray::number(tags.track).constData());
    // From here until finish() or discard(), the file is the encoder's.
    encoder = std::make_unique<EncoderThread>(
        sndfile,
        EncoderThread::Hooks{[this] { return sndfileReason(); }, [this] { startWriteBack(); }});
    return true;
}

bool AudioFileWriter::write(const int16_t* samples, size_t count) {
    if (state != State::Open) return false;
    if (converter) {
        const std::span<const float> converted = converter->convert(samples, count);
        if (!converter->error().isEmpty()) return fail(converter->error());
        if (!encode(converted)) return false;
    } else if (!encoder->encode(std::vector<int16_t>(samples, samples + count))) {
        return fail(encoder->failure());
    }
    written += count;
    return true;
}

void AudioFileWriter::startWriteBack() {
    // commit() waits until the whole file is on the disk, as it must before the rename. A long
    // speech makes hundreds of megabytes: left to the end, that wait takes a noticeable time,
    // so what is written is handed to the disk as it goes. Each step also waits until the step
    // before it is there (it has had a whole step's time to get there), which keeps the pages
    // waiting for the disk few and the final sync short. This runs on the encoder's thread,
    // never the engine's.
    // A staging file is copied at the end, not kept: it is left to the page cache.
    if (staging) return;
    const qint64 end = file->pos();
    if (end - writtenBack < kWriteBackBytes) return;
    if (writtenBack > previousStep)
        sync_file_range(
            file->handle(), previousStep, writtenBack - previousStep,
            SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
    sync_file_range(file->handle(), writtenBack, end - writtenBack, SYNC_FILE_RANGE_WRITE);
    previousStep = writtenBack;
    writtenBack = end;
}

bool AudioFileWriter::encode(std::span<const float> converted) {
    if (converted.empty()) return true;
    if (!encoder->encode(std::vector<float>(converted.begin(), converted.end())))
        return fail(encoder->failure());
    return true;
}

bool AudioFileWriter::finish(const QList<QByteArray>& comments) {
    if (state != State::Open) return false;
    if (converter) {
        const std::span<const float> rest = converter->drain();
        if (!converter->error().isEmpty()) return fail(converter->error());
        if (!encode(rest)) return false;
    }
    if (!encoder->finish()) return fail(encoder->failure());
    encoder.reset();
    // Closing writes the encoder's last frames and the final header.
    const int closed = sf_close(sndfile);
    sndfile = nullptr;
    if (closed != SF_ERR_NO_ERROR || output->error() != QFileDevice::NoError)
        return fail(output->error() != QFileDevice::NoError
                        ? output->errorString()
                        : QString::fromUtf8(sf_error_number(closed)));
    if (staging) {
        if (!staging->seek(0)) return fail(staging->errorString());
        const QString failed = copyOggWithComments(*staging, *file, comments);
        if (!failed.isEmpty()) return fail(failed);
        staging.reset();
    }
    if (!file->commit()) return fail(file->errorString());
    file.reset();
    state = State::Finished;
    return true;
}

void AudioFileWriter::cancel() {
    discard();
}

bool AudioFileWriter::fail(const QString& reason) {
    failure = tr("Cannot create file \"%1\". %2").arg(path, reason);
    discard();
    return false;
}

QString AudioFileWriter::sndfileReason() const {
    if (output && output->error() != QFileDevice::NoError) return output->errorString();
    return QString::fromUtf8(sf_strerror(sndfile));
}

void AudioFileWriter::discard() {
    if (state == State::Finished || state == State::Discarded) return;
    state = State::Discarded;
    encoder.reset();  // stops it: the file is this thread's again
    if (sndfile) {
        // Only to free the encoder: what it writes now goes to the file being dropped.
        sf_close(sndfile);
        sndfile = nullptr;
    }
    if (file) {
        // Without a commit the temporary file is removed and the target never touched.
        file->cancelWriting();
        file.reset();
    }
    staging.reset();  // removes it
    output = nullptr;
    converter.reset();
}
