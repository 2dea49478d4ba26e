// Save Speech As: the text (or the selection) saved as an audio file off the window's thread,
// with its progress and Cancel in the "Recording:" group.
#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTime>
#include <QVBoxLayout>

#include "export/SpeechExport.h"
#include "platform/ErrorBoundary.h"
#include "platform/Errors.h"
#include "platform/MessageBoxes.h"
#include "ui/IconGroupBox.h"
#include "ui/Metrics.h"
#include "ui/Unit1.h"
#include "ui/VoiceSelection.h"

void TForm1::buildRecordingCommands() {
    //: The File menu's item; the Recording group's button says the same without the mnemonic.
    SaveSpeechAs1 = new QAction(tr("Save Speech &As…"), this);
    SaveSpeechAs1->setObjectName(QStringLiteral("SaveSpeechAs1"));
    SaveSpeechAs1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    SaveSpeechAs1->setShortcutContext(Qt::ApplicationShortcut);
    SaveSpeechAs1->setEnabled(false);               // until the window is given its exporter
    File1->insertAction(LoadText1, SaveSpeechAs1);  // right after "Save Text"

    // The "Recording:" group, hidden so far, holds the command, and while an export runs its
    // progress and Cancel.
    QWidget* commandPanel = GroupBox5->findChild<QWidget*>(QStringLiteral("Panel9"));
    QWidget* progressPanel = GroupBox5->findChild<QWidget*>(QStringLiteral("Panel10"));
    auto* commands = new QVBoxLayout(commandPanel);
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
    progress->addStretch(1);
    for (QWidget* control : {static_cast<QWidget*>(BitBtn12), static_cast<QWidget*>(BitBtn13),
                             static_cast<QWidget*>(ProgressBar1), static_cast<QWidget*>(Label9)})
        control->setFont(tahoma(13));
    // Room for two rows of controls: the panel has the voice group above it now.
    GroupBox5->setFixedHeight(scaled(112));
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
    connect(exporter, &SpeechExport::progressed, this, [this](SpeechExportProgress progress) {
        guarded([&] {
            ProgressBar1->setValue(int(progress.textDone * 100 + 0.5));
            Label9->setText(QTime(0, 0)
                                .addSecs(int(progress.secondsWritten))
                                .toString(progress.secondsWritten >= 3600
                                              ? QStringLiteral("h:mm:ss")
                                              : QStringLiteral("m:ss")));
        })();
    });
    connect(exporter, &SpeechExport::finished, this,
            [this](SpeechExportState outcome, const QString& message) {
                guarded([&] { speechExportFinished(outcome, message); })();
            });
}

void TForm1::SaveSpeechAs1Click() {
    if (!speechExport || speechExport->isRunning()) return;
    QFileDialog dialog(this, tr("Save Speech As"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(AudioFileFormat::filterNames());
    dialog.setDefaultSuffix(AudioFileFormat(AudioFileFormat::Wav).suffixes().first());
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        guarded([&] {
            if (const auto format = AudioFileFormat::forFilterName(filter))
                dialog.setDefaultSuffix(format->suffixes().first());
        })();
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString path = dialog.selectedFiles().first();
    // The name's own extension decides; a name without a known one takes the chosen filter's.
    const AudioFileFormat format = AudioFileFormat::forFileName(path).value_or(
        AudioFileFormat::forFilterName(dialog.selectedNameFilter()).value_or(AudioFileFormat::Wav));
    SaveSpeechTo(path, format);
}

void TForm1::SaveSpeechTo(const QString& path, AudioFileFormat format) {
    if (!speechExport || speechExport->isRunning()) return;
    const QTextCursor cursor = Memo1->textCursor();
    QString text;
    if (cursor.hasSelection()) {
        text = cursor.selectedText();
        text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
        text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    } else {
        text = Memo1Text();
    }
    if (text.trimmed().isEmpty()) {
        showInformationMessage(tr("There is no text to save as speech."));
        return;
    }
    SpeechExportRequest request;
    request.text = text;
    request.path = path;
    request.format = format;
    request.rate = TrackBar2->value();
    request.volume = TrackBar1->value();
    if (const Ref<ISpeechObjectToken> voice = Voices->voice()) {
        voice->get_Id(&request.voiceId);
        voice->GetDescription(&request.voiceDescription);
    }
    request.detectLanguage = Voices->detectLanguage();
    if (!speechExport->start(request)) return;
    ProgressBar1->setValue(0);
    Label9->setText(QTime(0, 0).toString(QStringLiteral("m:ss")));
    ProgressBar1->show();
    Label9->show();
    BitBtn13->show();
    BitBtn12->setEnabled(false);
    SaveSpeechAs1->setEnabled(false);
}

void TForm1::speechExportFinished(SpeechExportState outcome, const QString& message) {
    ProgressBar1->hide();
    Label9->hide();
    BitBtn13->hide();
    BitBtn12->setEnabled(true);
    SaveSpeechAs1->setEnabled(true);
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
