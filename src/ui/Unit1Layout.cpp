// The main window's control tree: pages, attribute panel and menu bar, laid out with layouts
// at their sizes for a 96 dpi screen, scaled to the screen at hand.
#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QTreeWidget>
#include <algorithm>
#include <limits>

#include "speech/SpeechLib_TLB.h"
#include "ui/IconGroupBox.h"
#include "ui/Metrics.h"
#include "ui/PredefinedPhrases.h"
#include "ui/StringGrid.h"
#include "ui/TextFileDialog.h"
#include "ui/Unit1.h"

namespace {

template <class T>
T* named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

/// Our own drawing. The desktop theme's icons are not looked up: searching the theme's
/// folders costs more start-up time than the whole window takes to build.
QIcon ownIcon(const char* drawing) {
    return QIcon(QLatin1String(drawing));
}

QFrame* panel(QWidget* parent, const char* name) {
    auto* frame = named(new QFrame(parent), name);
    frame->setFrameShape(QFrame::NoFrame);
    return frame;
}

template <class Layout>
Layout* bareLayout(QWidget* owner) {
    auto* layout = new Layout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

QPushButton* commandButton(QWidget* parent, const char* name, const QString& caption,
                           const QIcon& icon) {
    auto* button = named(new QPushButton(icon, caption, parent), name);
    button->setFixedSize(scaled(150), scaled(40));
    button->setIconSize(QSize(scaled(24), scaled(24)));
    button->setFont(tahoma(19));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QLabel* scaleLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = named(new QLabel(text, parent), name);
    label->setFont(tahoma(15));
    return label;
}

/// Holds the attribute panel: as wide as the panel needs, and scrolling up and down when the
/// window is shorter than the panel, so that nothing in it is squeezed or cut.
class ColumnScrollArea : public QScrollArea {
public:
    ColumnScrollArea() {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        verticalScrollBar()->installEventFilter(this);
    }

    QSize sizeHint() const override { return {columnWidth(), QScrollArea::sizeHint().height()}; }
    QSize minimumSizeHint() const override {
        return {columnWidth(), QScrollArea::minimumSizeHint().height()};
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The panel needs more room (a longer translation, the recording's progress), or the
        // scroll bar comes or goes: the window's layout asks this column again.
        const bool panelChanged = watched == widget() && event->type() == QEvent::LayoutRequest;
        const bool barShownOrHidden =
            watched == verticalScrollBar() &&
            (event->type() == QEvent::Show || event->type() == QEvent::Hide);
        if (panelChanged || barShownOrHidden) updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }

private:
    int columnWidth() const {
        const QWidget* panel = widget();
        if (!panel) return 0;
        // The scroll bar widens the column rather than narrowing the panel.
        const int bar =
            verticalScrollBar()->isVisible() ? verticalScrollBar()->sizeHint().width() : 0;
        return std::max(panel->sizeHint().width(), panel->minimumWidth()) + 2 * frameWidth() + bar;
    }
};

QLabel* groupIcon(const char* name, const char* drawing) {
    auto* label = named(new QLabel, name);
    label->setPixmap(ownIcon(drawing).pixmap(scaled(24), scaled(24)));
    label->setFixedSize(scaled(24), scaled(24));
    return label;
}

}  // namespace

void TForm1::buildMenu() {
    MainMenu1 = named(new QMenuBar(this), "MainMenu1");
    setMenuBar(MainMenu1);
    auto item = [this](QMenu* menu, const char* name, const QString& caption,
                       const QKeySequence& shortcut, const QIcon& icon) {
        auto* action = named(new QAction(icon, caption, this), name);
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::ApplicationShortcut);
        menu->addAction(action);
        return action;
    };
    File1 = named(MainMenu1->addMenu(tr("&File")), "File1");
    SaveText1 = item(File1, "SaveText1", tr("&Save Text"), QKeySequence(Qt::CTRL | Qt::Key_S),
                     ownIcon(":/icons/save.svg"));
    LoadText1 = item(File1, "LoadText1", tr("&Open Text"), QKeySequence(Qt::CTRL | Qt::Key_O),
                     ownIcon(":/icons/open.svg"));
    View1 = named(MainMenu1->addMenu(tr("&View")), "View1");
    MinimizeApplication1 = item(View1, "MinimizeApplication1", tr("&Minimize Application"), {},
                                ownIcon(":/icons/minimize.svg"));
    NormalApplication1 = item(View1, "NormalApplication1", tr("&Normal Application"), {},
                              ownIcon(":/icons/normal.svg"));
    MaximizeApplication1 = item(View1, "MaximizeApplication1", tr("Ma&ximize Application"), {},
                                ownIcon(":/icons/maximize.svg"));
    Tools1 = named(MainMenu1->addMenu(tr("&Tools")), "Tools1");
    OpenFileLocation1 = item(Tools1, "OpenFileLocation1", tr("&Open File Location"),
                             QKeySequence(Qt::ALT | Qt::Key_O), ownIcon(":/icons/folder.svg"));
    Help1 = named(MainMenu1->addMenu(tr("&Help")), "Help1");
    About1 = item(Help1, "About1", tr("&About"), QKeySequence(Qt::Key_F1), QIcon());
    //: A menu of its own, holding Exit Application.
    Exit1 = named(MainMenu1->addMenu(tr("E&xit")), "Exit1");
    ExitApplication1 = item(Exit1, "ExitApplication1", tr("E&xit Application"),
                            QKeySequence(Qt::ALT | Qt::Key_F4), ownIcon(":/icons/exit.svg"));
    // F10 opens the menus, as on the other desktops; Qt's menu bar does not take the key itself.
    OpenMenuBar1 = named(new QAction(this), "OpenMenuBar1");
    OpenMenuBar1->setShortcut(QKeySequence(Qt::Key_F10));
    OpenMenuBar1->setShortcutContext(Qt::WindowShortcut);
    addAction(OpenMenuBar1);
}

void TForm1::buildTextPage() {
    TabSheet1 = named(new QWidget, "TabSheet1");
    PageControl1->addTab(TabSheet1, tr("Text-To-Speech"));
    auto* page = bareLayout<QVBoxLayout>(TabSheet1);
    auto* reading = bareLayout<QHBoxLayout>(nullptr);
    page->addLayout(reading, 1);

    // The Contents, left of the text as in a reader; shown when a document has chapters.
    Panel15 = panel(TabSheet1, "Panel15");
    Panel15->setFixedWidth(scaled(220));
    auto* contents = bareLayout<QVBoxLayout>(Panel15);
    contents->setContentsMargins(0, 0, scaled(4), 0);
    //: Above the list of a document's chapters, beside the text.
    Label12 = named(new QLabel(tr("Co&ntents"), Panel15), "Label12");
    Label12->setFont(tahoma(15, true));
    TreeView1 = named(new QTreeWidget(Panel15), "TreeView1");
    TreeView1->setFont(tahoma(12));
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    TreeView1->setIndentation(scaled(14));
    TreeView1->setTextElideMode(Qt::ElideRight);
    TreeView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TreeView1->setAccessibleName(tr("Contents"));
    Label12->setBuddy(TreeView1);
    contents->addWidget(Label12);
    contents->addWidget(TreeView1, 1);
    Panel15->hide();
    reading->addWidget(Panel15);

    Memo1 = named(new QPlainTextEdit(TabSheet1), "Memo1");
    Memo1->setFont(tahoma(16));
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setAccessibleName(tr("Text to read"));
    // Tab goes on to the next control, as in a form; Ctrl+Tab types a tab (TForm1::eventFilter).
    Memo1->setTabChangesFocus(true);
    Memo1->installEventFilter(this);
    reading->addWidget(Memo1, 1);

    Panel2 = panel(TabSheet1, "Panel2");
    Panel2->setFixedHeight(scaled(42));
    auto* strip = bareLayout<QHBoxLayout>(Panel2);
    //: Empties the text and stops the speech.
    BitBtn3 = commandButton(Panel2, "BitBtn3", tr("Clear"), ownIcon(":/icons/clear.svg"));
    BitBtn2 = commandButton(Panel2, "BitBtn2", tr("Pause"), ownIcon(":/icons/pause.svg"));
    BitBtn1 = commandButton(Panel2, "BitBtn1", tr("Speak"), ownIcon(":/icons/speak.svg"));
    strip->addWidget(BitBtn3);
    strip->addStretch(1);
    strip->addWidget(BitBtn2);
    strip->addWidget(BitBtn1);
    page->addWidget(Panel2);
}

void TForm1::buildCustomPhrasePage() {
    TabSheet3 = named(new QWidget, "TabSheet3");
    PageControl2->addTab(TabSheet3, tr("Custom Strings"));
    auto* pageLayout = bareLayout<QVBoxLayout>(TabSheet3);
    Panel8 = panel(TabSheet3, "Panel8");
    pageLayout->addWidget(Panel8);
    auto* column = bareLayout<QVBoxLayout>(Panel8);

    Panel12 = panel(Panel8, "Panel12");
    Panel12->setFixedHeight(scaled(36));
    ListBox1 = named(new QListWidget(Panel12), "ListBox1");
    ListBox1->setSortingEnabled(true);
    bareLayout<QHBoxLayout>(Panel12)->addWidget(ListBox1);
    Panel12->hide();
    column->addWidget(Panel12);

    // The category: a phrase file of its own, chosen here, made, renamed and deleted beside.
    Panel16 = panel(Panel8, "Panel16");
    auto* categoryRow = bareLayout<QHBoxLayout>(Panel16);
    categoryRow->setContentsMargins(0, scaled(2), 0, scaled(2));
    categoryRow->setSpacing(scaled(4));
    //: Above the own phrases: which list (a file of its own) they come from.
    Label13 = named(new QLabel(tr("Cate&gory:"), Panel16), "Label13");
    Label13->setFont(tahoma(15));
    ComboBox3 = named(new QComboBox(Panel16), "ComboBox3");
    ComboBox3->setFont(tahoma(15));
    ComboBox3->setAccessibleName(tr("Category"));
    ComboBox3->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBox3->setMinimumContentsLength(16);
    Label13->setBuddy(ComboBox3);
    auto textButton = [this](const char* name, const QString& caption) {
        auto* button = named(new QPushButton(caption, Panel16), name);
        button->setFont(tahoma(13));
        button->setCursor(Qt::PointingHandCursor);
        return button;
    };
    //: Makes a new category of phrases.
    BitBtn15 = textButton("BitBtn15", tr("N&ew Category…"));
    BitBtn16 = textButton("BitBtn16", tr("Rena&me…"));
    //: Deletes the category shown, with its phrases (asked first).
    BitBtn17 = textButton("BitBtn17", tr("De&lete Category…"));
    categoryRow->addWidget(Label13);
    categoryRow->addWidget(ComboBox3, 1);
    categoryRow->addWidget(BitBtn15);
    categoryRow->addWidget(BitBtn16);
    categoryRow->addWidget(BitBtn17);
    column->addWidget(Panel16);

    Panel13 = panel(Panel8, "Panel13");
    Panel13->setFixedHeight(scaled(32));
    auto* inputRow = bareLayout<QHBoxLayout>(Panel13);
    Edit1 = named(new QLineEdit(Panel13), "Edit1");
    Edit1->setFont(tahoma(19));
    Edit1->setPlaceholderText(tr("Type your string..."));
    Edit1->setMaxLength(std::numeric_limits<int>::max());  // phrases have no length limit
    Edit1->setAccessibleName(tr("New phrase"));
    inputRow->addWidget(Edit1, 1);
    auto iconButton = [this](const char* name, const QString& tip, const QIcon& icon) {
        auto* button = named(new QPushButton(icon, QString(), Panel13), name);
        button->setFixedSize(scaled(32), scaled(30));
        button->setIconSize(QSize(scaled(20), scaled(20)));
        button->setFont(tahoma(21));
        button->setCursor(Qt::PointingHandCursor);
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        return button;
    };
    BitBtn7 = iconButton("BitBtn7", tr("Add New String"), ownIcon(":/icons/add.svg"));
    BitBtn11 = iconButton("BitBtn11", tr("Delete Old String"), ownIcon(":/icons/delete.svg"));
    inputRow->addWidget(BitBtn7);
    inputRow->addWidget(BitBtn11);
    column->addWidget(Panel13);

    StringGrid1 = named(new StringGrid(Panel8), "StringGrid1");
    StringGrid1->setFont(tahoma(12));
    StringGrid1->viewport()->setCursor(Qt::PointingHandCursor);
    StringGrid1->setAccessibleName(tr("Custom phrases"));
    StringGrid1->installEventFilter(this);
    column->addWidget(StringGrid1, 1);
}

void TForm1::buildPredefinedPhrasePage() {
    TabSheet4 = named(new QWidget, "TabSheet4");
    PageControl2->addTab(TabSheet4, tr("Predefined Strings"));
    ScrollBox1 = named(new QScrollArea(TabSheet4), "ScrollBox1");
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox1->verticalScrollBar()->setTracking(true);
    bareLayout<QVBoxLayout>(TabSheet4)->addWidget(ScrollBox1);

    auto* board = new QWidget;
    auto* stack = bareLayout<QVBoxLayout>(board);
    const QFont font = tahoma(15);
    PhraseButtons.reserve(PredefinedPhrases.size());
    for (const PredefinedPhrase& phrase : PredefinedPhrases) {
        // The board shows the phrase in the user's language, and so speaks it in that language.
        auto* button =
            named(new QPushButton(QCoreApplication::translate("PredefinedPhrases", phrase.caption),
                                  board),
                  phrase.name);
        button->setFixedHeight(scaled(25));
        button->setFont(font);
        button->setCursor(Qt::PointingHandCursor);
        stack->addWidget(button);
        PhraseButtons.push_back(button);
    }
    stack->addStretch(1);
    ScrollBox1->setWidget(board);
}

void TForm1::buildVoiceGroup() {
    //: A group title: the leading spaces leave room for its icon; keep them.
    GroupBox6 = named(new IconGroupBox(tr("    Voice:"), Panel1), "GroupBox6");
    GroupBox6->setFont(tahoma(19, true));
    Image4 = groupIcon("Image4", ":/icons/voice.svg");
    GroupBox6->setIconLabel(Image4);
    auto* rows = new QVBoxLayout(GroupBox6);
    rows->setSpacing(scaled(2));
    auto labelled = [&](QLabel*& label, const char* labelName, const QString& text,
                        QComboBox*& combo, const char* comboName, const QString& accessibleName) {
        label = named(new QLabel(text, GroupBox6), labelName);
        label->setFont(tahoma(15));
        combo = named(new QComboBox(GroupBox6), comboName);
        combo->setFont(tahoma(13));
        combo->setAccessibleName(accessibleName);
        // Long names are cut, not allowed to widen the panel.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(12);
        label->setBuddy(combo);
        rows->addWidget(label);
        rows->addWidget(combo);
    };
    labelled(Label7, "Label7", tr("Language:"), ComboBox1, "ComboBox1", tr("Language"));
    labelled(Label8, "Label8", tr("Variant:"), ComboBox2, "ComboBox2", tr("Variant"));
    Label10 = named(new QLabel(GroupBox6), "Label10");
    Label10->setFont(tahoma(11));
    Label10->setWordWrap(true);  // a long path breaks anywhere, never widening the panel
    Label10->setTextFormat(Qt::PlainText);
    Label10->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rows->addWidget(Label10);
    CheckBox2 =
        named(new QCheckBox(tr("Detect language of each paragraph"), GroupBox6), "CheckBox2");
    CheckBox2->setFont(tahoma(13));
    rows->addWidget(CheckBox2);
}

void TForm1::buildAttributePanel() {
    Panel1 = panel(nullptr, "Panel1");
    // 230 pixels, or more where the installed face is wider than Tahoma.
    Panel1->setMinimumWidth(scaled(230));
    Panel1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(Panel1);
    column->setContentsMargins(scaled(2), scaled(2), scaled(2), scaled(2));
    column->setSpacing(0);

    Panel5 = panel(Panel1, "Panel5");
    //: A group title: the leading spaces leave room for its icon; keep them.
    GroupBox1 = named(new IconGroupBox(tr("    Attributes:"), Panel5), "GroupBox1");
    GroupBox1->setFont(tahoma(19, true));
    Image1 = groupIcon("Image1", ":/icons/attributes.svg");
    GroupBox1->setIconLabel(Image1);
    bareLayout<QVBoxLayout>(Panel5)->addWidget(GroupBox1);
    auto* sliders = new QHBoxLayout(GroupBox1);
    sliders->setContentsMargins(0, 0, 0, 0);
    sliders->setSpacing(0);

    auto sliderGroup = [&](QFrame*& holder, const char* holderName, QGroupBox*& group,
                           const char* groupName, const QString& title, QLabel*& top,
                           const char* topName, const QString& topText, QLabel*& bottom,
                           const char* bottomName, const QString& bottomText, QSlider*& slider,
                           const char* sliderName, int minimum, int maximum, int position,
                           QLabel*& value, const char* valueName, const QString& accessibleName) {
        holder = panel(GroupBox1, holderName);
        auto* box = group = named(new QGroupBox(title, holder), groupName);
        box->setFont(tahoma(15, true));
        // Three side by side in the column, each wide enough for its title ("Lautstärke:").
        holder->setFixedWidth(
            std::max(scaled(76), QFontMetrics(box->font()).horizontalAdvance(title) + scaled(10)));
        bareLayout<QVBoxLayout>(holder)->addWidget(box);
        auto* grid = new QGridLayout(box);
        grid->setContentsMargins(scaled(4), scaled(4), scaled(4), scaled(4));
        top = scaleLabel(box, topName, topText);
        bottom = scaleLabel(box, bottomName, bottomText);
        slider = named(new QSlider(Qt::Vertical, box), sliderName);
        slider->setRange(minimum, maximum);
        slider->setValue(position);
        slider->setInvertedAppearance(true);  // the minimum is at the top
        slider->setInvertedControls(true);    // so Down and wheel-down move towards the bottom
        slider->setTickPosition(QSlider::TicksBothSides);
        slider->setTickInterval((maximum - minimum) / 10);
        slider->setPageStep((maximum - minimum) / 10);
        slider->setFixedHeight(scaled(150));
        slider->setAccessibleName(accessibleName);
        value = scaleLabel(box, valueName, QString::number(position));
        grid->addWidget(top, 0, 0, Qt::AlignLeft);
        grid->addWidget(slider, 1, 0, Qt::AlignHCenter);
        grid->addWidget(bottom, 2, 0, Qt::AlignLeft);
        grid->addWidget(value, 1, 1, Qt::AlignVCenter | Qt::AlignRight);
        sliders->addWidget(holder);
    };
    sliderGroup(Panel4, "Panel4", GroupBox3, "GroupBox3", tr("Volume:"), Label1, "Label1",
                QStringLiteral("0"), Label2, "Label2", QStringLiteral("100"), TrackBar1,
                "TrackBar1", 0, 100, 50, Label3, "Label3", tr("Volume"));
    sliderGroup(Panel6, "Panel6", GroupBox2, "GroupBox2", tr("Rate:"), Label4, "Label4",
                QStringLiteral("-10"), Label5, "Label5", QStringLiteral("10"), TrackBar2,
                "TrackBar2", -10, 10, 0, Label6, "Label6", tr("Rate"));
    sliderGroup(Panel17, "Panel17", GroupBox7, "GroupBox7", tr("Pitch:"), Label20, "Label20",
                QStringLiteral("0"), Label21, "Label21", QStringLiteral("100"), TrackBar3,
                "TrackBar3", 0, 100, 50, Label22, "Label22", tr("Pitch"));
    column->addWidget(Panel5);

    Panel11 = panel(Panel1, "Panel11");
    Panel11->setFixedHeight(scaled(19));
    column->addWidget(Panel11);

    //: A group title: the leading spaces leave room for its icon; keep them.
    GroupBox4 = named(new IconGroupBox(tr("    Settings:"), Panel1), "GroupBox4");
    GroupBox4->setFont(tahoma(19, true));
    GroupBox4->setFixedHeight(scaled(78));
    Image2 = groupIcon("Image2", ":/icons/settings.svg");
    GroupBox4->setIconLabel(Image2);
    //: Memo: the text area. "Speak" is the caption of the Speak button.
    CheckBox1 = named(new QCheckBox(tr("Clear Memo when \"Speak\""), GroupBox4), "CheckBox1");
    CheckBox1->setFont(tahoma(15));
    new QVBoxLayout(GroupBox4);
    GroupBox4->layout()->addWidget(CheckBox1);
    //: A sample of a voice is heard when the Language or Variant list rests on it.
    CheckBox5 = named(new QCheckBox(tr("Preview voice on selection"), GroupBox4), "CheckBox5");
    CheckBox5->setFont(tahoma(15));
    GroupBox4->layout()->addWidget(CheckBox5);
    column->addWidget(GroupBox4);

    Panel14 = panel(Panel1, "Panel14");
    Panel14->setFixedHeight(scaled(8));
    column->addWidget(Panel14);
    buildVoiceGroup();
    column->addWidget(GroupBox6);

    // The recorder: Save Speech As and its progress (Unit1Recording.cpp fills and shows it).
    //: A group title: the leading spaces leave room for its icon; keep them.
    GroupBox5 = named(new IconGroupBox(tr("    Recording:"), Panel1), "GroupBox5");
    GroupBox5->setFont(tahoma(19, true));
    GroupBox5->setFixedHeight(scaled(164));
    Image3 = groupIcon("Image3", ":/icons/recording.svg");
    GroupBox5->setIconLabel(Image3);
    // The commands above, and under them the progress, or what was saved, across the width.
    auto* recording = new QVBoxLayout(GroupBox5);
    recording->addWidget(panel(GroupBox5, "Panel9"));
    recording->addWidget(panel(GroupBox5, "Panel10"));
    GroupBox5->hide();
    column->addWidget(GroupBox5);
    column->addStretch(1);

    ScrollBox2 = named(new ColumnScrollArea, "ScrollBox2");
    ScrollBox2->setWidget(Panel1);
}
