// Switch scanning and zoom: the scanner's order and timing over plain targets, then the real
// window offscreen: step and automatic scanning by key wherever the focus is, the chosen
// phrase spoken, the quiet captions on a voice of their own, the switch key, and the zoom
// and the scanning settings remembered across a restart.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/ParlevoApplication.h"
#include "support/FakeVoice.h"
#include "support/FileFaults.h"
#include "ui/StringGrid.h"
#include "ui/SwitchScanner.h"
#include "ui/Unit1.h"
#include "ui/WidgetZoom.h"

namespace {

/// Items named "<name><index>", which log what is done to them.
class FakeTarget : public ScanTarget {
public:
    FakeTarget(QString targetName, int items, int perGroup, QStringList& sharedLog)
        : name(std::move(targetName)), count(items), size(perGroup), log(sharedLog) {}
    int itemCount() const override { return count; }
    int groupSize() const override { return size; }
    QString caption(int item) const override { return name + QString::number(item); }
    void highlight(int first, int items, bool item) override {
        log << (item ? name + QString::number(first)
                     : QStringLiteral("%1%2+%3").arg(name).arg(first).arg(items));
    }
    void clearHighlight() override {}
    void choose(int item) override { log << "chose " + caption(item); }

private:
    QString name;
    int count, size;
    QStringList& log;
};

QStringList speakCalls(FakeVoice::Log& log) {
    QStringList calls = log.take();
    calls.removeIf([](const QString& call) {
        return !call.contains("Speak(") && !call.contains("Volume=") && !call.contains("Released");
    });
    return calls;
}

/// How many pixels of image within area are near colour.
int pixelsNear(const QImage& image, const QRect& area, QColor colour) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            count += std::abs(pixel.red() - colour.red()) +
                         std::abs(pixel.green() - colour.green()) +
                         std::abs(pixel.blue() - colour.blue()) <
                     40;
        }
    }
    return count;
}

/// The number of the voice object that made the call ("3:Speak(…)" → 3).
int voiceOf(const QString& call) {
    return call.section(':', 0, 0).toInt();
}

}  // namespace

class TestScanning : public QObject {
    Q_OBJECT
    std::shared_ptr<FakeVoice::Log> log;
    std::unique_ptr<QTemporaryDir> folder;
    QString startFolder = QDir::currentPath();

    std::unique_ptr<TForm1> startedWindow(const QString& settingsFile = {}) {
        auto form = std::make_unique<TForm1>(nullptr, settingsFile);
        QSignalSpy refreshed(form.get(), &TForm1::phrasesRefreshed);
        form->show();
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get())) qWarning("the window is not active");
        if (!refreshed.wait(5000)) qWarning("the start-up refresh did not finish");
        return form;
    }

    /// A key pressed wherever the focus is now, as a switch sends it.
    static void press(TForm1& form, Qt::Key key) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &form, key);
    }

private slots:
    void init() {
        log = FakeVoice::install();
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir::setCurrent(folder->path()));
        QVERIFY(FileFaults::writeBytes("Own Strings.pctalk", "one\r\ntwo\r\n"));
    }
    void cleanup() { QDir::setCurrent(startFolder); }

    void theOrderOfTheHighlight_data() {
        QTest::addColumn<QString>("switches");  // m: move, c: choose
        QTest::addColumn<QStringList>("expected");
        // A: five items in groups of two; B: none; C: three in one group.
        QTest::newRow("the groups, round and round")
            << "mmmm" << QStringList{"A0+2", "A2+2", "A4+1", "C0+3", "A0+2"};
        QTest::newRow("a pass through a group with no choice goes back to it")
            << "mcmmm" << QStringList{"A0+2", "A2+2", "A2", "A3", "A2+2", "A4+1"};
        QTest::newRow("a choice speaks and starts again at the first group")
            << "mcmc" << QStringList{"A0+2", "A2+2", "A2", "A3", "chose A3", "A0+2"};
        QTest::newRow("a group of one item")
            << "mmcc" << QStringList{"A0+2", "A2+2", "A4+1", "A4", "chose A4", "A0+2"};
        QTest::newRow("the last list after the empty one")
            << "mmmcmmc"
            << QStringList{"A0+2", "A2+2", "A4+1", "C0+3", "C0", "C1", "C2", "chose C2", "A0+2"};
    }
    void theOrderOfTheHighlight() {
        QFETCH(QString, switches);
        QFETCH(QStringList, expected);
        QWidget window;
        QStringList trace;
        SwitchScanner scanner(&window);
        scanner.setMode(SwitchScanner::Mode::Step);
        scanner.addTarget(std::make_unique<FakeTarget>("A", 5, 2, trace));
        scanner.addTarget(std::make_unique<FakeTarget>("B", 0, 2, trace));
        scanner.addTarget(std::make_unique<FakeTarget>("C", 3, 8, trace));
        QSignalSpy chosen(&scanner, &SwitchScanner::itemChosen);
        scanner.start();
        for (QChar step : switches) step == u'm' ? scanner.move() : scanner.choose();
        QCOMPARE(trace, expected);
        QCOMPARE(chosen.size(), int(expected.filter("chose").size()));
        scanner.stop();
        scanner.move();
        scanner.choose();
        QCOMPARE(trace, expected);  // off: nothing moves nor is chosen
    }

    void theTimerMovesInAutomaticModeOnly() {
        QWidget window;
        QStringList trace;
        SwitchScanner scanner(&window);
        scanner.addTarget(std::make_unique<FakeTarget>("A", 4, 2, trace));
        auto* timer = scanner.findChild<QTimer*>();
        QCOMPARE(timer->interval(), SwitchScanner::kDefaultIntervalMs);
        scanner.setInterval(20);
        QSignalSpy steps(&scanner, &SwitchScanner::highlighted);
        scanner.start();
        QVERIFY(timer->isActive());
        // Each tick is one step: the groups, then (chosen) the group's items, then back. A wait
        // ends at the tick's signal, before the next tick can come.
        QVERIFY(steps.wait(1000));
        scanner.choose();
        for (int tick = 0; tick < 3; ++tick) QVERIFY(steps.wait(1000));
        scanner.stop();
        QCOMPARE(steps.size(), 6);
        QCOMPARE(trace, QStringList({"A0+2", "A2+2", "A2", "A3", "A2+2", "A0+2"}));
        QCOMPARE(steps[1], QVariantList({1, -1, QString("A2")}));
        QCOMPARE(steps[3], QVariantList({1, 1, QString("A3")}));
        QVERIFY(!timer->isActive());
        scanner.setMode(SwitchScanner::Mode::Step);
        scanner.start();
        QVERIFY(!timer->isActive());
        QVERIFY(!steps.wait(100));  // a step mode never moves on its own
    }

    void stepModeByKeyWhereverTheFocusIs() {
        auto form = startedWindow();
        form->ComboBox4->setCurrentIndex(1);  // Step
        form->Memo1->setFocus();
        log->take();
        form->Scanning1->trigger();
        QVERIFY(form->Scanner->isOn());
        QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet2);
        QCOMPARE(form->PageControl2->currentWidget(), form->TabSheet4);
        // The board's 65 buttons are nine groups; the own phrases come next, on their page.
        for (int i = 0; i < 9; ++i) press(*form, Qt::Key_Space);
        QCOMPARE(form->Scanner->currentGroup(), 9);
        QCOMPARE(form->PageControl2->currentWidget(), form->TabSheet3);
        press(*form, Qt::Key_Return);
        press(*form, Qt::Key_Space);
        QCOMPARE(form->Scanner->currentItem(), 1);
        press(*form, Qt::Key_Enter);
        QCOMPARE(speakCalls(*log).filter("Speak("), QStringList{"2:Speak(two,1)"});
        QCOMPARE(form->Scanner->currentGroup(), 0);
        QCOMPARE(form->PageControl2->currentWidget(), form->TabSheet4);
        // The switch's keys went to the scanner alone.
        QCOMPARE(form->Memo1->toPlainText(), QString());
        form->Scanning1->trigger();
        QVERIFY(!form->Scanner->isOn());
        press(*form, Qt::Key_Return);
        QVERIFY(speakCalls(*log).isEmpty());
    }

    void theHighlightCanBeSeen_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void theHighlightCanBeSeen() {
        QFETCH(bool, dark);
        auto form = startedWindow();
        if (dark) {
            QPalette palette = form->palette();
            palette.setColor(QPalette::Window, QColor(45, 45, 48));
            palette.setColor(QPalette::Base, QColor(30, 30, 30));
            palette.setColor(QPalette::Button, QColor(60, 60, 64));
            palette.setColor(QPalette::ButtonText, QColor(230, 230, 230));
            palette.setColor(QPalette::Highlight, QColor(61, 174, 233));
            palette.setColor(QPalette::HighlightedText, QColor(10, 10, 10));
            form->setPalette(palette);
        }
        const QColor highlight = form->palette().color(QPalette::Highlight);
        const QColor highlightedText = form->palette().color(QPalette::HighlightedText);
        form->ComboBox4->setCurrentIndex(1);  // Step
        form->Scanning1->trigger();
        press(*form, Qt::Key_Space);  // the second group: buttons 8 to 15
        QWidget* board = form->ScrollBox1->widget();
        QRect group = form->PhraseButtons[8]->geometry() | form->PhraseButtons[15]->geometry();
        QImage shot = board->grab().toImage();
        // A frame at least four pixels thick along the group's left edge, top and bottom.
        const int middle = group.center().y();
        QVERIFY(pixelsNear(shot, QRect(group.left() - 2, middle, 8, 1), highlight) >= 4);
        QVERIFY(pixelsNear(shot, QRect(group.center().x(), group.top() - 2, 1, 8), highlight) >= 4);
        // No frame around the groups not highlighted.
        const QRect first = form->PhraseButtons[0]->geometry();
        QCOMPARE(pixelsNear(shot, QRect(first.left(), first.center().y(), 8, 1), highlight), 0);

        press(*form, Qt::Key_Return);  // its first item, "Who are you?"
        shot = board->grab().toImage();
        const QRect item = form->PhraseButtons[8]->geometry();
        // Filled with the selection's colour, its caption in the selection's text colour.
        QVERIFY(pixelsNear(shot, item, highlight) > item.width() * item.height() / 2);
        QVERIFY(pixelsNear(shot, item, highlightedText) > 20);
        group = form->PhraseButtons[9]->geometry() | form->PhraseButtons[15]->geometry();
        QCOMPARE(pixelsNear(shot, group.adjusted(0, 4, 0, 0), highlight), 0);
    }

    void automaticModeSpeaksWhatTheSwitchChooses() {
        auto form = startedWindow();
        form->CheckBox3->setChecked(true);  // captions said quietly
        form->Scanner->setInterval(50);
        QSignalSpy steps(form->Scanner, &SwitchScanner::highlighted);
        log->take();
        form->Scanning1->trigger();
        QVERIFY(steps.wait(2000));  // the second group: "Who are you?", "Hello", …
        press(*form, Qt::Key_Space);
        QVERIFY(steps.wait(2000));  // its second item
        QCOMPARE(steps.last(), QVariantList({1, 1, QString("Hello")}));
        press(*form, Qt::Key_Space);
        form->Scanning1->trigger();
        const QStringList calls = speakCalls(*log);
        const QStringList hello = calls.filter("Speak(Hello,1)");
        QCOMPARE(hello.size(), 2);  // the quiet caption, then the choice
        const int quiet = voiceOf(hello[0]);
        const int chosen = voiceOf(hello[1]);
        QVERIFY(quiet != chosen);
        QVERIFY(calls.contains(QString("%1:Volume=25").arg(quiet)));  // half the slider's 50
        QVERIFY(calls.contains(QString("%1:Volume=50").arg(chosen)));
        // The quiet voice stopped before the choice was said, and never touched the choice.
        QVERIFY(calls.indexOf(QString("%1:Released").arg(quiet)) <
                calls.indexOf(QString("%1:Speak(Hello,1)").arg(chosen)));
        QVERIFY(!calls.contains(QString("%1:Released").arg(chosen)));
    }

    void theSwitchKeyAndTheZoomAreRemembered() {
        const QString settingsFile = folder->filePath("settings.ini");
        double memoPoints = 0;
        int buttonHeight = 0;
        {
            auto form = startedWindow(settingsFile);
            memoPoints = form->Memo1->font().pointSizeF();
            buttonHeight = form->PhraseButtons.front()->height();
            form->BitBtn18->click();
            press(*form, Qt::Key_F12);
            QCOMPARE(form->Scanner->chooseKey(), int(Qt::Key_F12));
            QCOMPARE(form->Label16->text(), QString("F12 chooses."));
            form->SpinEdit1->setValue(2.5);
            form->Scanning1->trigger();
            // Space is no switch now: the text area takes it (on the text page again).
            form->PageControl1->setCurrentWidget(form->TabSheet1);
            form->Memo1->setFocus();
            QTest::keyClick(form->Memo1, Qt::Key_Space);
            QCOMPARE(form->Memo1->toPlainText(), QString(" "));
            QCOMPARE(form->Scanner->currentLevel(), SwitchScanner::Level::Groups);
            press(*form, Qt::Key_F12);
            QCOMPARE(form->Scanner->currentLevel(), SwitchScanner::Level::Items);

            // The text area's own zoom keys do not add to the window's.
            form->Memo1->setFocus();
            QTest::keyClick(form->Memo1, Qt::Key_Plus, Qt::ControlModifier);
            QCOMPARE(form->Zoom->percent(), 125);
            QCOMPARE(form->Memo1->font().pointSizeF(), memoPoints * 1.25);
            QCOMPARE(form->Memo1->document()->defaultFont().pointSizeF(), memoPoints * 1.25);
            QTest::keyClick(form->Memo1, Qt::Key_Minus, Qt::ControlModifier);
            QCOMPARE(form->Zoom->percent(), 100);
            QTest::keyClick(form->Memo1, Qt::Key_0, Qt::ControlModifier);
            QCOMPARE(form->Zoom->percent(), 100);
            for (int i = 0; i < 7; ++i)  // past the last step: it stays at 300 %
                QTest::keyClick(form->Memo1, Qt::Key_Equal, Qt::ControlModifier);
            QCOMPARE(form->Zoom->percent(), 300);
            form->ZoomOut1->trigger();
            form->ZoomOut1->trigger();
            QCOMPARE(form->Zoom->percent(), 200);
        }
        auto form = startedWindow(settingsFile);
        QCOMPARE(form->Zoom->percent(), 200);
        QCOMPARE(form->Memo1->font().pointSizeF(), memoPoints * 2);
        QCOMPARE(form->PhraseButtons.front()->height(), buttonHeight * 2);
        QCOMPARE(form->Scanner->chooseKey(), int(Qt::Key_F12));
        QCOMPARE(form->Scanner->interval(), 2500);
        QVERIFY(form->Scanning1->isChecked());
        QTRY_VERIFY(form->Scanner->isOn());  // once the window is up
        form->ResetZoom1->trigger();
        QCOMPARE(form->Memo1->font().pointSizeF(), memoPoints);
    }
};

int main(int argc, char** argv) {
    // A failure raised in a handler reaches the application's one handler, as in the program.
    ParlevoApplication application(argc, argv);
    TestScanning test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_scanning.moc"
