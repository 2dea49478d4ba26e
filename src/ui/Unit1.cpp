// The main window: construction, wiring, and the window-level commands.
#include "ui/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>

#include "documents/DocumentReader.h"
#include "platform/DesktopServices.h"
#include "platform/ErrorBoundary.h"
#include "platform/Errors.h"
#include "speech/SpeechLib_TLB.h"
#include "text/PhraseCategories.h"
#include "ui/FocusRingStyle.h"
#include "ui/IconGroupBox.h"
#include "ui/Metrics.h"
#include "ui/PhraseFileQueue.h"
#include "ui/RememberedSettings.h"
#include "ui/StringGrid.h"
#include "ui/SwitchScanner.h"
#include "ui/TextFileDialog.h"
#include "ui/TextSaveQueue.h"
#include "ui/Unit2.h"
#include "ui/VoicePreview.h"
#include "ui/VoiceSelection.h"
#include "ui/WordPrediction.h"

bool Paused = false;

TForm1::TForm1(QWidget* parent, const QString& settingsFile)
    : QMainWindow(parent),
      ReadDocument(DocumentReader::read),
      settings(settingsFile.isEmpty() ? RememberedSettings::inMemory()
                                      : std::make_unique<RememberedSettings>(settingsFile)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Parlevo Text Reader"));
    setFont(tahoma(11));

    SpVoice1 = new TSpVoice(this);
    SpVoice1->setObjectName(QStringLiteral("SpVoice1"));
    SpVoice1->AutoConnect = false;
    SpVoice1->ConnectKind = ckRunningOrNew;
    OpenTextFileDialog1 = new TextFileDialog(TextFileDialog::Open, this);
    OpenTextFileDialog1->setObjectName(QStringLiteral("OpenTextFileDialog1"));
    SaveTextFileDialog1 = new TextFileDialog(TextFileDialog::Save, this);
    SaveTextFileDialog1->setObjectName(QStringLiteral("SaveTextFileDialog1"));

    buildMenu();
    auto* client = new QWidget(this);
    auto* row = new QHBoxLayout(client);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    PageControl1 = new QTabWidget(client);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setFont(tahoma(19));
    buildTextPage();
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet2, tr("Other (Text-To-Speech)"));
    PageControl2 = new QTabWidget(TabSheet2);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    PageControl2->setFont(tahoma(16));
    auto* otherPage = new QHBoxLayout(TabSheet2);
    otherPage->setContentsMargins(0, 0, 0, 0);
    otherPage->addWidget(PageControl2);
    buildCustomPhrasePage();
    buildPhraseCommands();
    buildPredefinedPhrasePage();
    PageControl1->setCurrentIndex(0);
    PageControl2->setCurrentIndex(0);
    buildAttributePanel();
    buildFollowAlongCommands();
    buildPronunciationCommand();
    buildRecordingCommands();
    buildHistoryPage();
    buildHistorySettings();
    buildScanning();
    ScrollBox2->setParent(client);
    row->addWidget(PageControl1, 1);
    row->addWidget(ScrollBox2);
    setCentralWidget(client);
    FocusRingStyle::applyTo(this);

    phraseFile = new PhraseFileQueue(this);
    textSave = new TextSaveQueue(this);
    Voices = new VoiceSelection(ComboBox1, ComboBox2, CheckBox2, Label10, *settings, this);
    Voices->setObjectName(QStringLiteral("Voices"));
    buildWordPrediction();
    CheckBox1->setChecked(settings->clearMemoWhenSpeak());
    TrackBar3->setValue(settings->voicePitch());
    Label22->setText(QString::number(TrackBar3->value()));
    Preview = new VoicePreview(
        ComboBox1, ComboBox2, CheckBox5, *settings,
        [this] {
            return SpVoice1->IsConnected() && SpVoice1->Status().RunningState == SRSEIsSpeaking;
        },
        [this](TSpVoice& voice) {
            voice.SetRate(TrackBar2->value());
            voice.SetVolume(TrackBar1->value());
            voice.SetPitch(TrackBar3->value());
        },
        this);
    Preview->setObjectName(QStringLiteral("Preview"));
    // The category remembered is shown once its file is read (FormShow).
    currentCategory = settings->phraseCategory();
    categories = QStringList{PhraseCategories::defaultName()};
    if (currentCategory != categories.first()) categories << currentCategory;
    showCategories();
    setCategory(currentCategory);
    connectHandlers();
    setTabOrder();
    connectHistory();
    // Typing goes into the text from the start.
    Memo1->setFocus();
    resize(scaled(986), scaled(690) + MainMenu1->sizeHint().height());
    // Centred on the desktop when first shown (where the window system lets programs place
    // their windows), unless it is remembered elsewhere.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    if (const QByteArray geometry = settings->windowGeometry(); !geometry.isEmpty())
        restoreGeometry(geometry);
    rememberChoices();
}

void TForm1::rememberChoices() {
    // Choices that cannot be kept are said once a run, not at every change, through the one
    // error path once the handler that saved returns. (One first failing as the window closes
    // is only logged: the run is over.)
    settings->setSaveFailureHandler([this](const QString& reason) {
        if (std::exchange(settingsFailureShown, true)) return;
        const QString message = tr("Your settings cannot be saved: %1").arg(reason);
        QMetaObject::invokeMethod(this, guarded([message] { throw EInOutError(message); }),
                                  Qt::QueuedConnection);
    });
    connect(CheckBox1, &QCheckBox::toggled, this,
            [this](bool on) { guarded([this, on] { settings->setClearMemoWhenSpeak(on); })(); });
    connect(TrackBar3, &QSlider::valueChanged, this,
            [this](int pitch) { guarded([this, pitch] { settings->setVoicePitch(pitch); })(); });
    // Moving or resizing sends many events: the place is saved once they stop.
    geometrySave = new QTimer(this);
    geometrySave->setSingleShot(true);
    geometrySave->setInterval(500);
    connect(geometrySave, &QTimer::timeout, this,
            guarded([this] { settings->setWindowGeometry(saveGeometry()); }));
}

TForm1::~TForm1() = default;

void TForm1::connectHandlers() {
    connect(Memo1->document(), &QTextDocument::contentsChanged, this, guarded([this] {
                if (!memo1Filler) memo1TextCache.reset();
            }));
    connect(Memo1->document(), &QTextDocument::contentsChange, this,
            [this](int position, int removed, int added) {
                guarded([=, this] { memo1ContentsChange(position, removed, added); })();
            });
    connect(TreeView1, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { guarded([this, item] { TreeView1Click(item); })(); });
    connect(TreeView1, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { guarded([this, item] { TreeView1Click(item); })(); });
    connect(BitBtn1, &QPushButton::clicked, this, guarded(this, &TForm1::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, guarded(this, &TForm1::BitBtn2Click));
    connect(BitBtn3, &QPushButton::clicked, this, guarded(this, &TForm1::BitBtn3Click));
    // Connected after the start positions are set, so loading the window runs neither.
    connect(TrackBar1, &QSlider::valueChanged, this, guarded(this, &TForm1::TrackBar1Change));
    connect(TrackBar2, &QSlider::valueChanged, this, guarded(this, &TForm1::TrackBar2Change));
    connect(TrackBar3, &QSlider::valueChanged, this, guarded(this, &TForm1::TrackBar3Change));

    connect(BitBtn7, &QPushButton::clicked, this, guarded(this, &TForm1::BitBtn7Click));
    connect(BitBtn11, &QPushButton::clicked, this, guarded(this, &TForm1::BitBtn11Click));
    connect(Edit1, &QLineEdit::returnPressed, this, guarded(this, &TForm1::Edit1Enter));
    connect(StringGrid1, &StringGrid::SelectCell, this,
            guarded(this, &TForm1::StringGrid1SelectCell));
    connect(StringGrid1, &StringGrid::EditCell, this, guarded(this, &TForm1::StringGrid1EditCell));
    connect(SpeakPhrase1, &QAction::triggered, this, guarded(this, &TForm1::SpeakPhrase1Click));
    connect(EditPhrase1, &QAction::triggered, this, guarded(this, &TForm1::EditPhrase1Click));
    connect(DeletePhrase1, &QAction::triggered, this, guarded(this, &TForm1::DeletePhrase1Click));
    connect(UndoDelete1, &QAction::triggered, this, guarded(this, &TForm1::UndoDelete1Click));
    connect(ComboBox3, &QComboBox::currentIndexChanged, this,
            [this](int index) { guarded([this, index] { ComboBox3Change(index); })(); });
    connect(BitBtn15, &QPushButton::clicked, this, guarded(this, &TForm1::BitBtn15Click));
    connect(BitBtn16, &QPushButton::clicked, this, guarded(this, &TForm1::BitBtn16Click));
    connect(BitBtn17, &QPushButton::clicked, this, guarded(this, &TForm1::BitBtn17Click));
    connect(phraseFile, &PhraseFileQueue::finished, this,
            guarded(this, &TForm1::showPhraseFileResult));
    for (QPushButton* button : PhraseButtons)
        connect(button, &QPushButton::clicked, this,
                guarded([this, button] { Button2Click(button); }));

    connect(SaveText1, &QAction::triggered, this, guarded(this, &TForm1::SaveText1Click));
    connect(LoadText1, &QAction::triggered, this, guarded(this, &TForm1::LoadText1Click));
    connect(MinimizeApplication1, &QAction::triggered, this,
            guarded(this, &TForm1::MinimizeApplication1Click));
    connect(NormalApplication1, &QAction::triggered, this,
            guarded(this, &TForm1::NormalApplication1Click));
    connect(MaximizeApplication1, &QAction::triggered, this,
            guarded(this, &TForm1::MaximizeApplication1Click));
    connect(OpenFileLocation1, &QAction::triggered, this,
            guarded(this, &TForm1::OpenFileLocation1Click));
    connect(About1, &QAction::triggered, this, guarded(this, &TForm1::About1Click));
    connect(ExitApplication1, &QAction::triggered, this,
            guarded(this, &TForm1::ExitApplication1Click));
    connect(textSave, &TextSaveQueue::finished, this, guarded(this, &TForm1::textSaveFinished));
    connect(OpenMenuBar1, &QAction::triggered, this,
            guarded([this] { MainMenu1->setActiveAction(File1->menuAction()); }));
    // A control the keyboard reaches in the attribute column is scrolled into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        guarded([this, now] {
            if (now && ScrollBox2->widget()->isAncestorOf(now))
                ScrollBox2->ensureWidgetVisible(now);
        })();
    });
    connectFollowAlong();
}

void TForm1::setTabOrder() {
    const QList<QWidget*> order{PageControl1, TreeView1,    Memo1,     BitBtn3,   BitBtn2,
                                BitBtn1,      PageControl2, ComboBox3, BitBtn15,  BitBtn16,
                                BitBtn17,     Edit1,        BitBtn7,   BitBtn11,  StringGrid1,
                                ScrollBox1,   TrackBar1,    TrackBar2, TrackBar3, CheckBox1,
                                CheckBox5,    ComboBox1,    ComboBox2, CheckBox2};
    for (qsizetype i = 0; i + 1 < order.size(); ++i) QWidget::setTabOrder(order[i], order[i + 1]);
    QWidget* previous = ScrollBox1;
    for (QPushButton* button : PhraseButtons) {
        QWidget::setTabOrder(previous, button);
        previous = button;
    }
    // The history page follows the board.
    QWidget::setTabOrder(previous, ListBox2);
    QWidget::setTabOrder(ListBox2, BitBtn18);
    QWidget::setTabOrder(BitBtn18, TrackBar1);
    // "Settings:" from top to bottom: Clear Memo, the voice preview, the history and echo, then
    // scanning.
    const QList<QWidget*> settingsGroup{CheckBox1, CheckBox5, CheckBox3, BitBtn19, ComboBox4,
                                        ComboBox5, SpinEdit1, BitBtn20,  CheckBox4};
    for (qsizetype i = 0; i + 1 < settingsGroup.size(); ++i)
        QWidget::setTabOrder(settingsGroup[i], settingsGroup[i + 1]);
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (formShown) return;
    formShown = true;
    // Runs from the loop right after the window appears, so an error in it is shown by the
    // application's handler and the window stays up.
    QMetaObject::invokeMethod(this, guarded(this, &TForm1::FormShow), Qt::QueuedConnection);
}

void TForm1::FormShow() {
    // The phrase file is made if missing, read, sorted and rewritten off the window's thread, so
    // neither the window nor the first Speak waits for a long list; the grid fills when it is
    // read. The pages end as a refresh leaves them, with the text page in front; the phrase
    // page is not brought forward on the way, so nothing hidden is laid out before the first
    // paint.
    StringGrid1->show();
    Panel13->show();
    PageControl2->setCurrentWidget(TabSheet3);
    PageControl1->setCurrentWidget(TabSheet1);
    phraseFile->refresh(currentCategory, true);
    // The word list and what was learned are read on the prediction's own thread.
    Prediction->prepare();
    // The page switches above took the focus along: it goes back into the text.
    Memo1->setFocus();
    // The voices are read on the engine's thread; the chosen one shows when they come, and the
    // lists fill when first used.
    Voices->load([this]() -> Ref<ISpeechVoiceCatalog> {
        try {
            return queryInterface<ISpeechVoiceCatalog>(SpVoice1->DefaultInterface());
        } catch (const Exception&) {
            return nullptr;  // no voice object now: Speak will say why
        }
    });
    if (Scanning1->isChecked()) Scanner->start();
}

void TForm1::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    if (formShown) geometrySave->start();
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (formShown) geometrySave->start();
    FormResize();
}

void TForm1::FormResize() {
    ColumnFit();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // The grid's width settles after the window's layout runs; fit the column then too.
    if (watched == StringGrid1 && event->type() == QEvent::Resize) ColumnFit();
    // Tab leaves the text area, so Ctrl+Tab types a tab there.
    if (watched == Memo1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier &&
            !Memo1->isReadOnly()) {
            Memo1->insertPlainText(QStringLiteral("\t"));
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::MinimizeApplication1Click() {
    // Minimising the application hides the windows it owns too, and brings them back on restore.
    hiddenByMinimize.clear();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != this && window->isVisible() && window->isWindow()) {
            hiddenByMinimize.push_back(window);
            window->hide();
        }
    }
    showMinimized();
}

void TForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && !(windowState() & Qt::WindowMinimized)) {
        for (const QPointer<QWidget>& window : std::exchange(hiddenByMinimize, {}))
            if (window) window->show();
    }
}

void TForm1::NormalApplication1Click() {
    showNormal();
}

void TForm1::MaximizeApplication1Click() {
    showMaximized();
}

void TForm1::OpenFileLocation1Click() {
    // The folder that holds the phrase file: the current one.
    openFolder(QDir::currentPath());
}

void TForm1::About1Click() {
    if (!AboutWindow) AboutWindow = new TForm2(this);
    AboutWindow->show();
    AboutWindow->raise();
    AboutWindow->activateWindow();
}

void TForm1::ExitApplication1Click() {
    QApplication::quit();
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (geometrySave->isActive()) {
        geometrySave->stop();
        settings->setWindowGeometry(saveGeometry());
    }
    // Closing the main window ends the run, even with the About window open.
    event->accept();
    QApplication::quit();
}
