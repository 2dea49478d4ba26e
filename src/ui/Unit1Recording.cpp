// Save Speech As: the text (or the selection) saved as an audio file off the window's thread,
// with its progress and Cancel in the "Recording:" group, and what was saved once it is.
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTime>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "export/SpeechExport.h"
#include "platform/DesktopServices.h"
#include "platform/ErrorBoundary.h"
#include "platform/Errors.h"
#include "platform/MessageBoxes.h"
#include "ui/ChapterFiles.h"
#include "ui/IconGroupBox.h"
#include "ui/Metrics.h"
#include "ui/Unit1.h"
#include "ui/VoiceSelection.h"

namespace {

/// A length of speech as a person reads it: "2:24", "1:02:05".
QString lengthOf(double seconds) {
    const int whole = int(std::lround(seconds));
    return QTime(0, 0).addSecs(whole).toString(whole >= 3600 ? QStringLiteral("h:mm:ss")
                                                             : QStringLiteral("m:ss"));
}

}  // namespace

void TForm1::buildRecordingCommands() {
    //: The File menu's item; the Recording group's button says the same without the mnemonic.
    SaveSpeechAs1 = new QAction(tr("Save Speech &As…"), this);
    SaveSpeechAs1->setObjectName(QStringLiteral("SaveSpeechAs1"));
    SaveSpeechAs1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    SaveSpeechAs1->setShortcutContext(Qt::ApplicationShortcut);
    SaveSpeechAs1->setEnabled(false);               // until the window is given its exporter
    File1->insertAction(LoadText1, SaveSpeechAs1);  // right after "Save Text"

    // The "Recording:" group, hidden so far, holds the command, while an export runs its
    // Cancel and progress, and once it is saved what was saved.
    QWidget* commandPanel = GroupBox5->findChild<QWidget*>(QStringLiteral("Panel9"));
    QWidget* progressPanel = GroupBox5->findChild<QWidget*>(QStringLiteral("Panel10"));
    auto* commands = new QHBoxLayout(commandPanel);
    commands->setContentsMargins(0, 0, 0, 0);
    BitBtn12 = new QPushButton(tr("Save Speech As…"), commandPanel);
    BitBtn12->setObjectName(QStringLiteral("BitBtn12"));
    BitBtn12->setAccessibleName(tr("Save Speech As"));
    BitBtn12->setEnabled(false);
    commands->addWidget(BitBtn12);
    BitBtn13 = new QPushButton(tr("Cancel"), commandPanel);
    BitBtn13->setObjectName(QStringLiteral("BitBtn13"));
    BitBtn13->setAccessibleName(tr("Cancel saving speech"));
    BitBtn13->hide();
    commands->addWidget(BitBtn13);
    commands->addStretch(1);

    auto* progress = new QVBoxLayout(progressPanel);
    progress->setContentsMargins(0, 0, 0, 0);
    ProgressBar1 = new QProgressBar(progressPanel);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setAccessibleName(tr("Text saved as speech"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->hide();
    progress->addWidget(ProgressBar1);
    Label9 = new QLabel(progressPanel);
    Label9->setObjectName(QStringLiteral("Label9"));
    Label9->setAccessibleName(tr("Length of speech saved"));
    Label9->hide();
    progress->addWidget(Label9);
    // After a save, where the progress was: what was saved. The label has no accessible name
    // of its own, so a screen reader reads its text and hears it change.
    Label11 = new QLabel(progressPanel);
    Label11->setObjectName(QStringLiteral("Label11"));
    Label11->setWordWrap(true);
    Label11->setTextFormat(Qt::PlainText);  // a file name is never markup
    Label11->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Label11->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label11->hide();
    progress->addWidget(Label11);
    BitBtn14 = new QPushButton(tr("Open Folder"), progressPanel);
    BitBtn14->setObjectName(QStringLiteral("BitBtn14"));
    BitBtn14->setAccessibleName(tr("Open the folder of the saved file"));
    BitBtn14->hide();
    progress->addWidget(BitBtn14, 0, Qt::AlignLeft);
    progress->addStretch(1);
    for (QWidget* control : {static_cast<QWidget*>(BitBtn12), static_cast<QWidget*>(BitBtn13),
                             static_cast<QWidget*>(ProgressBar1), static_cast<QWidget*>(Label9),
                             static_cast<QWidget*>(Label11), static_cast<QWidget*>(BitBtn14)})
        control->setFont(tahoma(13));
    // Room for the command's row and, under it, the progress or what was saved with Open
    // Folder; the height stays as they come and go.
    GroupBox5->setFixedHeight(scaled(140));
    GroupBox5->show();
}

void TForm1::setSpeechExport(SpeechExport* exporter) {
    speechExport = exporter;
    SaveSpeechAs1->setEnabled(exporter != nullptr);
    BitBtn12->setEnabled(exporter != nullptr);
    if (!exporter) return;
    connect(SaveSpeechAs1, &QAction::triggered, this, guarded(this, &TForm1::SaveSpeechAs1Click));
    connect(BitBtn12, &QPushButton::clicked, this, guarded(this, &TForm1::SaveSpeechAs1Click));
    connect(BitBtn13, &QPushButton::clicked, this, guarded([this] { speechExport->cancel(); }));
    connect(BitBtn14, &QPushButton::clicked, this, guarded([this] {
                const QString folder = QFileInfo(speechExportPath).absolutePath();
                if (!openFolder(folder))
                    throw EInOutError(tr("Cannot open the folder \"%1\".").arg(folder));
            }));
    connect(exporter, &SpeechExport::progressed, this,
            guarded(this, &TForm1::speechExportProgressed));
    connect(exporter, &SpeechExport::finished, this,
            [this](SpeechExportState outcome, const QString& message) {
                guarded([&] { speechExportFinished(outcome, message); })();
            });
}

namespace {

/// The save dialog of Save Speech As: every audio file shows first, whatever its kind; a name
/// without an extension gets .wav unless a format's own filter is chosen.
void prepareAudioDialog(QFileDialog& dialog) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(AudioFileFormat::filterNames());
    const QString wav = AudioFileFormat(AudioFileFormat::Wav).suffixes().first();
    dialog.setDefaultSuffix(wav);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, wav](const QString& filter) {
                         guarded([&] {
                             const auto format = AudioFileFormat::forFilterName(filter);
                             dialog.setDefaultSuffix(format ? format->suffixes().first() : wav);
                         })();
                     });
}

/// The name's own extension decides; a name without a known one takes the chosen filter's.
AudioFileFormat chosenFormat(const QFileDialog& dialog, const QString& path) {
    return AudioFileFormat::forFileName(path).value_or(
        AudioFileFormat::forFilterName(dialog.selectedNameFilter()).value_or(AudioFileFormat::Wav));
}

}  // namespace

void TForm1::SaveSpeechAs1Click() {
    if (!speechExport || speechExport->isRunning()) return;
    // Said before a name is asked for, which would be chosen for nothing.
    if (speechExportText().trimmed().isEmpty()) {
        showInformationMessage(tr("There is no text to save as speech."));
        return;
    }
    const qsizetype chapters = ChapterFiles::splitPoints(speechExportChapters()).size();
    if (chapters >= 2) {
        const int choice = askChoice(
            tr("This document has %n chapters. Save its speech as one file, or as one file per "
               "chapter, each named after its chapter?",
               nullptr, int(chapters)),
            {tr("One File"), tr("One File per Chapter")}, this);
        if (choice < 0) return;
        if (choice == 1) return saveChaptersAs(chapters);
    }
    QFileDialog dialog(this, tr("Save Speech As"));
    prepareAudioDialog(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString path = dialog.selectedFiles().first();
    SaveSpeechTo(path, chosenFormat(dialog, path));
}

void TForm1::saveChaptersAs(qsizetype count) {
    // The save dialog gives the folder and the format at once; the name given is the album
    // the files are tagged with, and no file of that name is written.
    QFileDialog dialog(this, tr("Save %n Chapters As", nullptr, int(count)));
    prepareAudioDialog(dialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setLabelText(QFileDialog::FileName, tr("Album:"));
    if (!Memo1DocumentName().isEmpty()) dialog.selectFile(Memo1DocumentName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString path = dialog.selectedFiles().first();
    const QFileInfo chosen(path);
    SaveChaptersTo(chosen.absolutePath(), chosenFormat(dialog, path), chosen.completeBaseName());
}

QString TForm1::speechExportText() const {
    const QTextCursor cursor = Memo1->textCursor();
    if (!cursor.hasSelection()) return Memo1Text();
    QString text = cursor.selectedText();
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return text;
}

QList<DocumentChapter> TForm1::speechExportChapters() const {
    if (Memo1->textCursor().hasSelection()) return {};
    const QList<DocumentChapter> chapters = SpeechChapters ? SpeechChapters() : Memo1Chapters();
    if (chapters.isEmpty()) return {};
    return ChapterFiles::withCrLf(chapters, Memo1PlainText());
}

SpeechExportRequest TForm1::speechExportRequest(const QString& text, const QString& path,
                                                AudioFileFormat format) const {
    SpeechExportRequest request;
    request.text = text;
    request.path = path;
    request.format = format;
    request.rate = TrackBar2->value();
    request.volume = TrackBar1->value();
    request.pitch = TrackBar3->value();
    if (const Ref<ISpeechObjectToken> voice = Voices->voice()) {
        voice->get_Id(&request.voiceId);
        voice->GetDescription(&request.voiceDescription);
    }
    request.detectLanguage = Voices->detectLanguage();
    request.tags.album = Memo1DocumentName();
    return request;
}

void TForm1::SaveSpeechTo(const QString& path, AudioFileFormat format) {
    if (!speechExport || speechExport->isRunning()) return;
    const QString text = speechExportText();
    if (text.trimmed().isEmpty()) {
        showInformationMessage(tr("There is no text to save as speech."));
        return;
    }
    SpeechExportRequest request = speechExportRequest(text, path, format);
    // Every chapter is marked, whatever its level, where the format keeps marks.
    for (const DocumentChapter& chapter : speechExportChapters())
        request.chapters.append({chapter.title.simplified(), chapter.position});
    std::sort(request.chapters.begin(), request.chapters.end(),
              [](const auto& a, const auto& b) { return a.offset < b.offset; });
    if (!speechExport->start(request)) return;
    speechExportPath = path;
    speechExportFiles = 1;
    speechExportStarted();
}

void TForm1::SaveChaptersTo(const QString& folder, AudioFileFormat format, const QString& album) {
    if (!speechExport || speechExport->isRunning()) return;
    const QString text = Memo1Text();
    if (text.trimmed().isEmpty()) {
        showInformationMessage(tr("There is no text to save as speech."));
        return;
    }
    const QDir into(folder);
    const QList<ChapterFile> files = ChapterFiles::files(
        ChapterFiles::splitPoints(speechExportChapters()), text.size(), format.suffixes().first());
    if (files.isEmpty())
        return SaveSpeechTo(
            into.filePath(Memo1DocumentName().isEmpty() ? tr("Speech") : Memo1DocumentName()) +
                u'.' + format.suffixes().first(),
            format);
    // Asked once for the set; each older file is still replaced only once its new one is
    // complete.
    qsizetype existing = 0;
    for (const ChapterFile& file : files) existing += into.exists(file.fileName) ? 1 : 0;
    if (existing > 0 &&
        !askQuestion(tr("Files of these chapters already exist in \"%1\": %2 of %3. Replace them?")
                         .arg(QDir::toNativeSeparators(into.absolutePath()))
                         .arg(existing)
                         .arg(files.size()),
                     this))
        return;
    QList<SpeechExportRequest> set;
    for (qsizetype i = 0; i < files.size(); ++i) {
        SpeechExportRequest request =
            speechExportRequest(text.mid(files[i].start, files[i].end - files[i].start),
                                into.filePath(files[i].fileName), format);
        request.tags.title = files[i].title;
        if (!album.isEmpty()) request.tags.album = album;
        request.tags.track = int(i + 1);
        set.append(request);
    }
    if (!speechExport->start(set)) return;
    speechExportPath = set.first().path;
    speechExportFiles = int(set.size());
    speechExportStarted();
}

void TForm1::speechExportStarted() {
    speechExportSeconds = 0;
    ProgressBar1->setValue(0);
    Label9->setText(
        speechExportFiles > 1
            ? tr("Chapter %1 of %2, length: %3").arg(1).arg(speechExportFiles).arg(lengthOf(0))
            : tr("Length: %1").arg(lengthOf(0)));
    Label11->hide();
    BitBtn14->hide();
    ProgressBar1->show();
    Label9->show();
    BitBtn13->show();
    BitBtn12->setEnabled(false);
    SaveSpeechAs1->setEnabled(false);
}

void TForm1::speechExportProgressed(SpeechExportProgress progress) {
    speechExportSeconds = progress.secondsWritten;
    ProgressBar1->setValue(int(progress.textDone * 100 + 0.5));
    Label9->setText(progress.files > 1 ? tr("Chapter %1 of %2, length: %3")
                                             .arg(progress.file)
                                             .arg(progress.files)
                                             .arg(lengthOf(progress.secondsWritten))
                                       : tr("Length: %1").arg(lengthOf(progress.secondsWritten)));
}

void TForm1::speechExportFinished(SpeechExportState outcome, const QString& message) {
    // Cancel had the focus while the export ran; it goes back to the command, not to nowhere.
    const bool hadFocus = BitBtn13->hasFocus();
    ProgressBar1->hide();
    Label9->hide();
    BitBtn13->hide();
    BitBtn12->setEnabled(true);
    SaveSpeechAs1->setEnabled(true);
    if (hadFocus) BitBtn12->setFocus();
    const int saved = speechExport->filesSaved();
    if (speechExportFiles > 1 && (outcome != SpeechExportState::Failed || saved > 0)) {
        // A set: the folder, and how much of the set is in it.
        const QString folder = QFileInfo(speechExportPath).absolutePath();
        const QString name = QFileInfo(folder).fileName();
        Label11->setText(outcome == SpeechExportState::Saved
                             ? tr("Saved chapters in \"%1\": %2 files (%3)")
                                   .arg(name)
                                   .arg(saved)
                                   .arg(lengthOf(speechExportSeconds))
                             : tr("Stopped: %1 of %2 files saved whole in \"%3\"")
                                   .arg(saved)
                                   .arg(speechExportFiles)
                                   .arg(name));
        Label11->setToolTip(QDir::toNativeSeparators(folder));
        Label11->show();
        BitBtn14->show();
    } else if (outcome == SpeechExportState::Saved) {
        // A long name is shortened in its middle to a line of the column, which it must not
        // widen; the whole path is in the tool tip.
        QString name = QFileInfo(speechExportPath).fileName();
        const QFontMetrics metrics = Label11->fontMetrics();
        if (const int width = Label11->parentWidget()->width() -
                              metrics.horizontalAdvance(QStringLiteral("\"\""));
            width > 0)
            name = metrics.elidedText(name, Qt::ElideMiddle, width);
        Label11->setText(tr("Saved \"%1\" (%2)").arg(name, lengthOf(speechExportSeconds)));
        Label11->setToolTip(QDir::toNativeSeparators(speechExportPath));
        Label11->show();
        BitBtn14->show();
    }
    emit speechSaved();
    switch (outcome) {
        case SpeechExportState::NothingToSay:
            showInformationMessage(tr("There is no text to save as speech."));
            break;
        case SpeechExportState::Failed:
            throw EFCreateError(message);
        default:
            break;  // saved, or cancelled by the user
    }
}
