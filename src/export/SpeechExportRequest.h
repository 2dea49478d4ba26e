#pragma once

#include <QList>
#include <QString>
#include <cstdint>

#include "export/AudioFileFormat.h"

/// What to save and how it should sound: the same text and voice settings as a Speak, so the
/// file sounds as the window would have spoken it.
struct SpeechExportRequest {
    QString text;
    /// The file to write; an existing one is replaced only once the new one is complete.
    QString path;
    /// Usually AudioFileFormat::forFileName(path), or the file dialog's choice.
    AudioFileFormat format = AudioFileFormat::Wav;
    int32_t rate = 0;      // -10 … 10, as the voice's Rate
    int32_t volume = 100;  // 0 … 100, as the voice's Volume
    int32_t pitch = 50;    // 0 … 100, as the voice's Pitch
    /// The voice as a token gives it ("gmw/de+f2"); empty for the engine's default voice.
    QString voiceId;
    QString voiceDescription;  // for messages about the voice
    bool detectLanguage = false;
    /// Title, album and track; an empty title means the file's base name.
    AudioFileTags tags;
    /// Chapters of the text, marked in the file where its format keeps marks (Ogg Vorbis and
    /// Opus): each at the time its text is heard, the first at the start.
    struct Chapter {
        QString title;
        qsizetype offset = 0;  // in text, ascending
    };
    QList<Chapter> chapters;
};

/// Where an export is in its life. Every change is made by one event function of ExportJob,
/// on the export's own thread; the rest of the program only hears of the changes.
enum class SpeechExportState {
    Starting,      // the voice is speaking; no sound yet, so no file yet
    Writing,       // sound streams into the file, which has a temporary name until it is whole
    Finishing,     // the speech has ended; the file is being completed and put in place
    Saved,         // final: the file is in place
    NothingToSay,  // final: the text gave no sound, so no file was written
    Cancelled,     // final: no file was written; an older file is as it was
    Failed,        // final: the message says why; no file was written; an older one is whole
};

/// True for the states an export ends in.
inline bool isFinal(SpeechExportState state) {
    return state == SpeechExportState::Saved || state == SpeechExportState::NothingToSay ||
           state == SpeechExportState::Cancelled || state == SpeechExportState::Failed;
}

/// How far an export has got; for a set of files, the whole set.
struct SpeechExportProgress {
    double textDone = 0;        // 0 … 1: the part of the text whose speech is in the file(s)
    double secondsWritten = 0;  // of audio in the file(s)
    int file = 1;               // the file being written, from 1
    int files = 1;              // in the set
};
