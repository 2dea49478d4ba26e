// Switch scanning of the phrase pages and the zoom of the phrases and the text: the View
// menu's commands, their settings in the "Settings:" group, and the quiet voice that says
// what is scanned.
#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <cmath>

#include "platform/ErrorBoundary.h"
#include "speech/SpeechLib_TLB.h"
#include "ui/IconGroupBox.h"
#include "ui/Metrics.h"
#include "ui/RememberedSettings.h"
#include "ui/StringGrid.h"
#include "ui/SwitchScanner.h"
#include "ui/Unit1.h"
#include "ui/VoiceSelection.h"
#include "ui/WidgetZoom.h"

void TForm1::buildScanning() {
    View1->addSeparator();
    auto command = [this](const char* name, const QString& caption,
                          const QList<QKeySequence>& keys) {
        auto* action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::ApplicationShortcut);
        View1->addAction(action);
        return action;
    };
    //: Switch access: the phrases are highlighted in turn and a switch (a key) chooses one.
    Scanning1 = command("Scanning1", tr("&Scanning"), {});
    Scanning1->setCheckable(true);
    // Ctrl+= as well: on many layouts "+" is Shift and "=".
    ZoomIn1 =
        command("ZoomIn1", tr("Zoom &In"),
                {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    ZoomOut1 = command("ZoomOut1", tr("Zoom &Out"), {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
    ResetZoom1 = command("ResetZoom1", tr("&Reset Zoom"), {QKeySequence(Qt::CTRL | Qt::Key_0)});

    // The settings, under "Clear Memo when "Speak"" in the Settings group, which grows for them.
    GroupBox4->setMinimumHeight(0);
    GroupBox4->setMaximumHeight(QWIDGETSIZE_MAX);
    auto* rows = static_cast<QVBoxLayout*>(GroupBox4->layout());
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(scaled(4));
    rows->addLayout(grid);
    //: How the phrases are scanned: Automatic (a timer moves) or Step (a second switch moves).
    Label17 = new QLabel(tr("Sc&anning:"), GroupBox4);
    Label17->setObjectName(QStringLiteral("Label17"));
    Label17->setFont(tahoma(15));
    ComboBox5 = new QComboBox(GroupBox4);
    ComboBox5->setObjectName(QStringLiteral("ComboBox5"));
    ComboBox5->setFont(tahoma(13));
    ComboBox5->addItem(tr("Automatic"));
    ComboBox5->addItem(tr("Step"));
    ComboBox5->setAccessibleName(tr("Scanning mode"));
    Label17->setBuddy(ComboBox5);
    //: The time each group or phrase stays highlighted while scanning.
    Label18 = new QLabel(tr("Inte&rval:"), GroupBox4);
    Label18->setObjectName(QStringLiteral("Label18"));
    Label18->setFont(tahoma(15));
    SpinEdit1 = new QDoubleSpinBox(GroupBox4);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setFont(tahoma(13));
    SpinEdit1->setRange(SwitchScanner::kMinimumIntervalMs / 1000.0,
                        SwitchScanner::kMaximumIntervalMs / 1000.0);
    SpinEdit1->setSingleStep(0.1);
    SpinEdit1->setDecimals(1);
    //: Seconds, after the scanning interval's number.
    SpinEdit1->setSuffix(tr(" s"));
    SpinEdit1->setAccessibleName(tr("Scanning interval"));
    Label18->setBuddy(SpinEdit1);
    //: Asks for the key that acts as the switch; the next key pressed is taken.
    BitBtn20 = new QPushButton(tr("S&witch Key…"), GroupBox4);
    BitBtn20->setObjectName(QStringLiteral("BitBtn20"));
    BitBtn20->setFont(tahoma(13));
    Label19 = new QLabel(GroupBox4);
    Label19->setObjectName(QStringLiteral("Label19"));
    Label19->setFont(tahoma(11));
    Label19->setWordWrap(true);
    CheckBox4 = new QCheckBox(tr("&Speak items while scanning"), GroupBox4);
    CheckBox4->setObjectName(QStringLiteral("CheckBox4"));
    CheckBox4->setFont(tahoma(15));
    grid->addWidget(Label17, 0, 0);
    grid->addWidget(ComboBox5, 0, 1);
    grid->addWidget(Label18, 1, 0);
    grid->addWidget(SpinEdit1, 1, 1);
    grid->addWidget(BitBtn20, 2, 0, 1, 2);
    grid->addWidget(Label19, 3, 0, 1, 2);
    grid->addWidget(CheckBox4, 4, 0, 1, 2);

    // Its own voice, so a caption said while scanning never cuts what the user chose to say.
    SpVoice2 = new TSpVoice(this);
    SpVoice2->setObjectName(QStringLiteral("SpVoice2"));
    SpVoice2->AutoConnect = false;
    SpVoice2->ConnectKind = ckRunningOrNew;

    Scanner = new SwitchScanner(this);
    Scanner->setObjectName(QStringLiteral("Scanner"));
    Scanner->addTarget(std::make_unique<ButtonScanTarget>(
        std::vector<QAbstractButton*>(PhraseButtons.begin(), PhraseButtons.end())));
    Scanner->addTarget(std::make_unique<ItemViewScanTarget>(
        StringGrid1, [this](int row) { StringGrid1SelectCell(0, row); }));
    Scanner->addTarget(std::make_unique<ItemViewScanTarget>(
        ListBox2, [this](int row) { SpeakHistoryEntry(row); }));

    Zoom = new WidgetZoom(this);
    Zoom->setObjectName(QStringLiteral("Zoom"));
    Zoom->add(Memo1);
    Zoom->add(StringGrid1);
    Zoom->add(ListBox2);
    for (QPushButton* button : PhraseButtons) Zoom->add(button);

    // The remembered choices; scanning itself starts once the window is shown (FormShow).
    Scanning1->setChecked(settings->scanning());
    ComboBox5->setCurrentIndex(settings->scanStepMode() ? 1 : 0);
    Scanner->setMode(settings->scanStepMode() ? SwitchScanner::Mode::Step
                                              : SwitchScanner::Mode::Automatic);
    SpinEdit1->setValue(settings->scanIntervalMs() / 1000.0);
    Scanner->setInterval(settings->scanIntervalMs());
    Scanner->setChooseKey(settings->switchKey());
    CheckBox4->setChecked(settings->speakScannedItems());
    showSwitchKey();
    ZoomTo(settings->zoomPercent());

    connect(Scanning1, &QAction::toggled, this, guarded(this, &TForm1::Scanning1Click));
    connect(ZoomIn1, &QAction::triggered, this, guarded(this, &TForm1::ZoomIn1Click));
    connect(ZoomOut1, &QAction::triggered, this, guarded(this, &TForm1::ZoomOut1Click));
    connect(ResetZoom1, &QAction::triggered, this, guarded(this, &TForm1::ResetZoom1Click));
    connect(BitBtn20, &QPushButton::clicked, this, guarded(this, &TForm1::BitBtn18Click));
    connect(ComboBox5, &QComboBox::currentIndexChanged, this, [this](int index) {
        guarded([this, index] {
            const bool step = index == 1;
            Scanner->setMode(step ? SwitchScanner::Mode::Step : SwitchScanner::Mode::Automatic);
            settings->setScanStepMode(step);
            showSwitchKey();
        })();
    });
    connect(SpinEdit1, &QDoubleSpinBox::valueChanged, this, [this](double seconds) {
        guarded([this, seconds] {
            const int milliseconds = int(std::lround(seconds * 1000));
            Scanner->setInterval(milliseconds);
            settings->setScanIntervalMs(milliseconds);
        })();
    });
    connect(CheckBox4, &QCheckBox::toggled, this, [this](bool on) {
        guarded([this, on] {
            settings->setSpeakScannedItems(on);
            if (!on) SpVoice2->Disconnect();
        })();
    });
    connect(Scanner, &SwitchScanner::highlighted, this, [this](int, int, const QString& caption) {
        guarded([this, caption] { scannedItemShown(caption); })();
    });
    // What the user chose is heard alone.
    connect(Scanner, &SwitchScanner::itemChosen, this, guarded([this] { SpVoice2->Disconnect(); }));
    connect(Scanner, &SwitchScanner::keyAssigned, this, [this](int key) {
        guarded([this, key] {
            settings->setSwitchKey(key);
            showSwitchKey();
        })();
    });
    connect(Zoom, &WidgetZoom::zoomed, this, guarded([this] { Scanner->refreshHighlight(); }));
}

void TForm1::Scanning1Click(bool on) {
    settings->setScanning(on);
    if (on) {
        Scanner->start();
    } else {
        Scanner->stop();
        SpVoice2->Disconnect();
    }
}

void TForm1::ZoomTo(int percent) {
    Zoom->setPercent(percent);
    // Large captions may be wider than the board: it scrolls sideways then.
    ScrollBox1->setHorizontalScrollBarPolicy(Zoom->percent() > 100 ? Qt::ScrollBarAsNeeded
                                                                   : Qt::ScrollBarAlwaysOff);
    settings->setZoomPercent(Zoom->percent());
}

void TForm1::ZoomIn1Click() {
    ZoomTo(WidgetZoom::larger(Zoom->percent()));
}

void TForm1::ZoomOut1Click() {
    ZoomTo(WidgetZoom::smaller(Zoom->percent()));
}

void TForm1::ResetZoom1Click() {
    ZoomTo(100);
}

void TForm1::BitBtn18Click() {
    //: Under the Switch Key button while it waits for the key.
    Label19->setText(tr("Press the key for the switch (Escape keeps the one set)…"));
    Scanner->captureNextKey();
}

void TForm1::showSwitchKey() {
    const int key = Scanner->chooseKey();
    const bool step = Scanner->mode() == SwitchScanner::Mode::Step;
    if (key == 0 && step)
        Label19->setText(tr("Space moves, Enter chooses."));
    else if (key == 0)
        Label19->setText(tr("Space or Enter chooses."));
    else if (step)
        //: %1: the name of a key ("F12"); %2: the key that moves ("Space").
        Label19->setText(tr("%2 moves, %1 chooses.")
                             .arg(SwitchScanner::keyName(key),
                                  SwitchScanner::keyName(key == Qt::Key_Space ? Qt::Key_Return
                                                                              : Qt::Key_Space)));
    else
        //: %1: the name of a key ("F12").
        Label19->setText(tr("%1 chooses.").arg(SwitchScanner::keyName(key)));
}

void TForm1::scannedItemShown(const QString& caption) {
    if (!CheckBox4->isChecked() || caption.isEmpty()) return;
    // The previous caption stops: only what is highlighted now is said.
    SpVoice2->Disconnect();
    SpVoice2->Speak(caption, SVSFlagsAsync);
    SpVoice2->SetRate(TrackBar2->value());
    SpVoice2->SetVolume(TrackBar1->value() / 2);  // quieter than what the user says
    if (Ref<ISpeechObjectToken> voice = Voices->voice()) SpVoice2->SetVoice(voice);
}
