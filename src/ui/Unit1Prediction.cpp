// Word prediction in the window: the rows of suggested words under the text area and the
// phrase input, their settings, Reset Prediction, and what the model learns from.
#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

#include "platform/ErrorBoundary.h"
#include "platform/Errors.h"
#include "platform/MessageBoxes.h"
#include "ui/FocusRingStyle.h"
#include "ui/IconGroupBox.h"
#include "ui/Metrics.h"
#include "ui/PredictionQueue.h"
#include "ui/RememberedSettings.h"
#include "ui/SuggestionRow.h"
#include "ui/Unit1.h"
#include "ui/VoiceSelection.h"
#include "ui/WordPrediction.h"

void TForm1::buildWordPrediction() {
    // The language of the voice that speaks (the one remembered until the voices are read);
    // English while there is none, as the engine's default voice speaks it.
    Prediction = new WordPrediction(
        Memo1, Edit1,
        [this] {
            QString tag = Voices ? Voices->language() : QString();
            if (tag.isEmpty()) tag = settings->voiceLanguage();
            return tag.isEmpty() ? QStringLiteral("en") : tag;
        },
        QString(), this);
    Prediction->setObjectName(QStringLiteral("Prediction"));
    SuggestionRow* memoRow = Prediction->memoRow();
    SuggestionRow* editRow = Prediction->editRow();
    memoRow->setFont(tahoma(14));
    editRow->setFont(tahoma(14));
    // Under the text, above Speak; under the phrase input, above the list.
    auto* page = static_cast<QBoxLayout*>(TabSheet1->layout());
    page->insertWidget(page->indexOf(Panel2), memoRow);
    auto* column = static_cast<QBoxLayout*>(Panel8->layout());
    column->insertWidget(column->indexOf(Panel13) + 1, editRow);

    CheckBox6 = new QCheckBox(tr("Word prediction"), GroupBox4);
    CheckBox6->setObjectName(QStringLiteral("CheckBox6"));
    CheckBox6->setFont(tahoma(15));
    CheckBox7 = new QCheckBox(tr("Learn from opened documents"), GroupBox4);
    CheckBox7->setObjectName(QStringLiteral("CheckBox7"));
    CheckBox7->setFont(tahoma(15));
    GroupBox4->layout()->addWidget(CheckBox6);
    GroupBox4->layout()->addWidget(CheckBox7);
    FocusRingStyle::applyTo(GroupBox4);  // made after the window's controls got the ring
    CheckBox6->setChecked(settings->wordPrediction());
    CheckBox7->setChecked(settings->learnFromDocuments());
    CheckBox7->setEnabled(CheckBox6->isChecked());
    Prediction->setEnabled(CheckBox6->isChecked());
    Prediction->setLearnFromDocuments(CheckBox7->isChecked());
    connect(CheckBox6, &QCheckBox::toggled, this, [this](bool on) {
        guarded([this, on] {
            Prediction->setEnabled(on);
            CheckBox7->setEnabled(on);
            if (on) Prediction->prepare();
            settings->setWordPrediction(on);
        })();
    });
    connect(CheckBox7, &QCheckBox::toggled, this, [this](bool on) {
        guarded([this, on] {
            Prediction->setLearnFromDocuments(on);
            settings->setLearnFromDocuments(on);
        })();
    });

    Tools1->addSeparator();
    ResetPrediction1 = new QAction(tr("Reset Pre&diction…"), this);
    ResetPrediction1->setObjectName(QStringLiteral("ResetPrediction1"));
    Tools1->addAction(ResetPrediction1);
    connect(ResetPrediction1, &QAction::triggered, this,
            guarded(this, &TForm1::ResetPrediction1Click));

    // A file that cannot be read or saved is said once a run: learning goes on each time.
    connect(Prediction->queue(), &PredictionQueue::problem, this,
            [this, shown = false](const QString& message) mutable {
                guarded([&shown, message] {
                    if (std::exchange(shown, true)) {
                        qWarning("%s", qUtf8Printable(message));
                        return;
                    }
                    throw EInOutError(message);
                })();
            });
    connect(Prediction->queue(), &PredictionQueue::resetDone, this, [](const QString& message) {
        guarded([message] {
            if (!message.isEmpty()) throw EInOutError(message);
        })();
    });
    // A voice of another language: its words are read before the first keystroke needs them.
    connect(Voices, &VoiceSelection::voicesListed, this,
            guarded([this] { Prediction->prepare(); }));
    connect(Voices, &VoiceSelection::pickSettled, this, guarded([this] { Prediction->prepare(); }));
    // A document opened is learned once it is in the text area, when asked.
    connect(this, &TForm1::textFileLoaded, this, guarded([this] {
                if (Prediction->learnsFromDocuments() && !memo1DocumentPath.isEmpty())
                    Prediction->learnDocument(
                        QStringLiteral("%1 %2").arg(textLoadsStarted).arg(memo1DocumentPath),
                        Memo1Text());
            }));
}

void TForm1::setPredictionFolder(const QString& folder) {
    Prediction->queue()->setFolder(folder);
}

void TForm1::ResetPrediction1Click() {
    if (!askQuestion(tr("Forget every word learned for prediction in this language? The word "
                        "list stays."),
                     this))
        return;
    Prediction->reset();
}
