// The speaking commands drive the voice exactly in their order: a table of user actions, the
// calls the voice receives, and the state they leave (Paused, the text area, the labels).
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTextCursor>
#include <QWheelEvent>

#include "platform/Errors.h"
#include "support/FakeVoice.h"
#include "ui/Unit1.h"

namespace {

/// Runs one action written as "speak", "pause", "clear", "volume=N", "rate=N", "check",
/// "type=TEXT", "phrase=TEXT" or "fail=TEXT" (the voice's next Speak fails with TEXT).
void perform(TForm1& form, FakeVoice::Log& log, const QString& action) {
    // The argument is all that follows the first "=", later "=" signs included, so "type=a=b"
    // types "a=b". An action without "=" gets an empty argument.
    const QString argument = action.section(QLatin1Char('='), 1);
    if (action == "speak")
        form.BitBtn1Click();
    else if (action == "pause")
        form.BitBtn2Click();
    else if (action == "clear")
        form.BitBtn3Click();
    else if (action == "check")
        form.CheckBox1->setChecked(true);
    else if (action.startsWith("volume="))
        form.TrackBar1->setValue(argument.toInt());
    else if (action.startsWith("rate="))
        form.TrackBar2->setValue(argument.toInt());
    else if (action.startsWith("type="))
        form.Memo1->setPlainText(argument);
    else if (action.startsWith("phrase="))
        form.SpeakPhrase(argument);
    else if (action.startsWith("fail="))
        log.failSpeakWith = argument;
    else if (action.startsWith("cursor=") || action.startsWith("select=")) {
        // "cursor=N" puts the cursor at N; "select=A-B" selects from A to B.
        QTextCursor cursor = form.Memo1->textCursor();
        // Setting the position without KeepAnchor moves the anchor too, so A must be set before B.
        // "cursor=8" has no dash and its first section is the whole "8".
        cursor.setPosition(argument.section(QLatin1Char('-'), 0, 0).toInt());
        // The anchor stays at A while the position goes to B: "select=2-9" selects the seven
        // characters 2 to 8.
        if (action.startsWith("select="))
            cursor.setPosition(argument.section(QLatin1Char('-'), 1).toInt(),
                               QTextCursor::KeepAnchor);
        // textCursor() returned a copy, so nothing moves in the text area until the cursor is set
        // back.
        form.Memo1->setTextCursor(cursor);
    } else if (action == "from cursor")
        form.SpeakFromCursor1->trigger();
    else if (action == "selection")
        form.SpeakSelection1->trigger();
    else if (action == "next sentence")
        form.NextSentence1->trigger();
    else if (action == "previous sentence")
        form.PreviousSentence1->trigger();
    else
        QFAIL(qPrintable("unknown action " + action));
}

/// The calls that matter here; subscriptions are the component's business.
QStringList voiceCalls(FakeVoice::Log& log) {
    QStringList calls = log.take();
    // An entry starts with the number of its voice object, as in "2:Advise", so the match is on
    // the end and holds for any object.
    calls.removeIf(
        [](const QString& call) { return call.endsWith(":Advise") || call.endsWith(":Unadvise"); });
    return calls;
}

}  // namespace

// Table rows call the form's handlers and actions directly; the two tests after the table send
// real key, wheel and mouse events, which also shows that the widgets are connected to those
// handlers. The tests share the global Paused and the log, both renewed in init().
class TestSpeakingCommands : public QObject {
    Q_OBJECT
    std::shared_ptr<FakeVoice::Log> log;

private slots:
    // Runs before each test function and each table row. Paused lives outside the form, so without
    // the reset a row that ends with Paused true would make the next row's first speak a resume.
    void init() {
        log = FakeVoice::install();
        Paused = false;
    }

    // In "calls" the number before the colon tells the voice objects apart, so a rise from 1 to 2
    // means a fresh object. "error" is the message of the exception that ended the row, empty when
    // none did. "paused" and "memo" are the state after the last action that ran.
    void commands_data() {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<QString>("memo");

        // Rate and volume follow Speak, not the other way round, and an empty text is still
        // spoken. 0 and 50 are the sliders' starting values.
        QTest::newRow("speak an empty text area")
            << QStringList{"speak"} << QStringList{"1:Speak(,1)", "1:Rate=0", "1:Volume=50"} << ""
            << false << "";
        // Only the voice gets CR LF; the text area keeps its single line feed.
        QTest::newRow("lines reach the voice with CR LF")
            << QStringList{"type=one\ntwo", "speak"}
            << QStringList{"1:Speak(one\r\ntwo,1)", "1:Rate=0", "1:Volume=50"} << "" << false
            << "one\ntwo";
        // Without a pause in between, speak does not queue: object 1 is released before object 2
        // speaks.
        QTest::newRow("a second speak replaces the voice")
            << QStringList{"type=hi", "speak", "speak"}
            << QStringList{"1:Speak(hi,1)", "1:Rate=0", "1:Volume=50", "1:Released",
                           "2:Speak(hi,1)", "2:Rate=0", "2:Volume=50"}
            << "" << false << "hi";
        // While Paused is true, speak means resume: no second Speak is logged, object 1 goes on
        // with "hi", and the rate and volume are sent again.
        QTest::newRow("pause then speak resumes and does not read the edited text")
            << QStringList{"type=hi", "speak", "pause", "type=edited", "speak"}
            << QStringList{"1:Speak(hi,1)", "1:Rate=0", "1:Volume=50", "1:Pause",
                           "1:Resume",      "1:Rate=0", "1:Volume=50"}
            << "" << false << "edited";
        // Pauses are not counted. Two Pause calls need one Resume, and Paused is false after it.
        QTest::newRow("two pauses and one speak")
            << QStringList{"speak", "pause", "pause", "speak"}
            << QStringList{"1:Speak(,1)", "1:Rate=0", "1:Volume=50", "1:Pause",
                           "1:Pause",     "1:Resume", "1:Rate=0",    "1:Volume=50"}
            << "" << false << "";
        // A slider applies its value by a Pause and Resume of its own, hence the second Pause
        // here. That also ends the user's pause, so Paused is false although speak was never used.
        QTest::newRow("a slider moved while paused")
            << QStringList{"speak", "pause", "volume=80"}
            << QStringList{"1:Speak(,1)", "1:Rate=0", "1:Volume=50", "1:Pause",
                           "1:Pause",     "1:Resume", "1:Rate=0",    "1:Volume=80"}
            << "" << false << "";
        // The slider reaches a voice object even before the first Speak. That object is released
        // when speak takes a new one, so the text is spoken by object 2, with the rate of -4 kept.
        QTest::newRow("a slider moved before anything was spoken")
            << QStringList{"rate=-4", "speak"}
            << QStringList{"1:Pause",    "1:Resume",    "1:Rate=-4", "1:Volume=50",
                           "1:Released", "2:Speak(,1)", "2:Rate=-4", "2:Volume=50"}
            << "" << false << "";
        // The slider's resume clears the text just as speak does, though "hello" was never spoken.
        QTest::newRow("with the option checked a slider clears the text")
            << QStringList{"check", "type=hello", "volume=20"}
            << QStringList{"1:Pause", "1:Resume", "1:Rate=0", "1:Volume=20"} << "" << false << "";
        // The text must be handed over before it is cleared: "hello" reaches the voice and the
        // text area ends empty.
        QTest::newRow("with the option checked speak clears the text")
            << QStringList{"check", "type=hello", "speak"}
            << QStringList{"1:Speak(hello,1)", "1:Rate=0", "1:Volume=50"} << "" << false << "";
        // A phrase takes a fresh object but does not touch Paused. The last speak therefore
        // resumes object 2, which was not paused, and "text" is not read again.
        QTest::newRow("a phrase after pause keeps Paused, and speak then resumes")
            << QStringList{"type=text", "speak", "pause", "phrase=Hello", "speak"}
            << QStringList{"1:Speak(text,1)", "1:Rate=0",         "1:Volume=50", "1:Pause",
                           "1:Released",      "2:Speak(Hello,1)", "2:Rate=0",    "2:Volume=50",
                           "2:Resume",        "2:Rate=0",         "2:Volume=50"}
            << "" << false << "text";
        // The row above without its last speak, to show the state in between; no other row ends
        // with Paused true.
        QTest::newRow("a phrase leaves Paused true")
            << QStringList{"speak", "pause", "phrase=Hello"}
            << QStringList{"1:Speak(,1)", "1:Rate=0",         "1:Volume=50", "1:Pause",
                           "1:Released",  "2:Speak(Hello,1)", "2:Rate=0",    "2:Volume=50"}
            << "" << true << "";
        // Clear speaks a single space, not an empty text, and leaves the text area empty.
        QTest::newRow("clear while nothing speaks")
            << QStringList{"type=abc", "clear"}
            << QStringList{"1:Speak( ,1)", "1:Rate=0", "1:Volume=50"} << "" << false << "";
        // Taking object 2 for the space releases object 1, which ends its speech. Unlike a phrase,
        // clear also resets Paused, so the next speak would read and not resume.
        QTest::newRow("clear cuts off speech and a pause")
            << QStringList{"type=abc", "speak", "pause", "clear"}
            << QStringList{"1:Speak(abc,1)", "1:Rate=0",     "1:Volume=50", "1:Pause",
                           "1:Released",     "2:Speak( ,1)", "2:Rate=0",    "2:Volume=50"}
            << "" << false << "";
        // Positions count the line break as one character: "one" is 0 to 2, the break 3, "two" 4
        // to 6, the space 7, so 8 is the "t" of "three".
        QTest::newRow("speak from the cursor, past a line break")
            << QStringList{"type=one\ntwo three", "cursor=8", "from cursor"}
            << QStringList{"1:Speak(three,1)", "1:Rate=0", "1:Volume=50"} << "" << false
            << "one\ntwo three";
        // Position 3 is the "c" of "cd". Although Paused is true, this command reads on a fresh
        // object instead of resuming, and resets Paused.
        QTest::newRow("speak from the cursor cuts off speech and a pause")
            << QStringList{"type=ab cd", "speak", "pause", "cursor=3", "from cursor"}
            << QStringList{"1:Speak(ab cd,1)", "1:Rate=0",      "1:Volume=50", "1:Pause",
                           "1:Released",       "2:Speak(cd,1)", "2:Rate=0",    "2:Volume=50"}
            << "" << false << "ab cd";
        // The option clears the text after speak or a slider move, but here the text must stay,
        // since just a part of it was read.
        QTest::newRow("speak from the cursor never clears the text")
            << QStringList{"check", "type=ab cd", "cursor=3", "from cursor"}
            << QStringList{"1:Speak(cd,1)", "1:Rate=0", "1:Volume=50"} << "" << false << "ab cd";
        // Position 4 lies between "h" and "o" of "home", so the start moves back to 3.
        QTest::newRow("speak from the cursor inside a word starts at the word")
            << QStringList{"type=at home now", "cursor=4", "from cursor"}
            << QStringList{"1:Speak(home now,1)", "1:Rate=0", "1:Volume=50"} << "" << false
            << "at home now";
        // Position 7 is behind the "e" of "home" and before the space. The start does not move
        // back to the word, so the space is read first.
        QTest::newRow("speak from the cursor at a word's end")
            << QStringList{"type=at home now", "cursor=7", "from cursor"}
            << QStringList{"1:Speak( now,1)", "1:Rate=0", "1:Volume=50"} << "" << false
            << "at home now";
        // The sentences start at 0, 10 and 21. Position 2 is in the first, so reading starts at 10
        // and goes on to the end of the text, not just to the end of that sentence.
        QTest::newRow("next sentence with nothing spoken reads the one after the cursor's")
            << QStringList{"type=One here. Two there. Three.", "cursor=2", "next sentence"}
            << QStringList{"1:Speak(Two there. Three.,1)", "1:Rate=0", "1:Volume=50"} << "" << false
            << "One here. Two there. Three.";
        // Position 23 is in "Three.", which has no successor. No call at all is expected, so
        // speech under way would not be cut off either.
        QTest::newRow("next sentence from the last one reads nothing")
            << QStringList{"type=One here. Two there. Three.", "cursor=23", "next sentence"}
            << QStringList{} << "" << false << "One here. Two there. Three.";
        // From position 23, in the sentence that starts at 21, the one before starts at 10.
        QTest::newRow("previous sentence with nothing spoken reads the one before the cursor's")
            << QStringList{"type=One here. Two there. Three.", "cursor=23", "previous sentence"}
            << QStringList{"1:Speak(Two there. Three.,1)", "1:Rate=0", "1:Volume=50"} << "" << false
            << "One here. Two there. Three.";
        // Position 5 is in the first sentence; with none before it, the start falls back to 0
        // rather than doing nothing.
        QTest::newRow("previous sentence in the first one reads it from its start")
            << QStringList{"type=One here. Two there. Three.", "cursor=5", "previous sentence"}
            << QStringList{"1:Speak(One here. Two there. Three.,1)", "1:Rate=0", "1:Volume=50"}
            << "" << false << "One here. Two there. Three.";
        // Positions 2 to 8 are "e", a break, "two", a break and "t". Breaks inside a selection
        // become CR LF as well.
        QTest::newRow("speak the selection across lines")
            << QStringList{"type=one\ntwo\nthree", "select=2-9", "selection"}
            << QStringList{"1:Speak(e\r\ntwo\r\nt,1)", "1:Rate=0", "1:Volume=50"} << "" << false
            << "one\ntwo\nthree";
        // A cursor without a selection must not fall back to reading the whole text.
        QTest::newRow("speak the selection without one does nothing")
            << QStringList{"type=abc", "cursor=1", "selection"} << QStringList{} << "" << false
            << "abc";
        // Clear's Speak fails after object 2 is released. Paused is already false by then, but the
        // step that empties the text area is never reached, so the space that clear put there
        // stays. "keep me" had gone earlier, through the checked option.
        QTest::newRow("a failing speak skips the rest")
            << QStringList{"check",    "type=keep me",         "speak", "pause",
                           "phrase=x", "fail=No sound server", "clear"}
            << QStringList{"1:Speak(keep me,1)", "1:Rate=0",     "1:Volume=50", "1:Pause",
                           "1:Released",         "2:Speak(x,1)", "2:Rate=0",    "2:Volume=50",
                           "2:Released"}
            << "No sound server" << false << " ";
    }

    void commands() {
        QFETCH(QStringList, actions);
        QFETCH(QStringList, calls);
        QFETCH(QString, error);
        QFETCH(bool, paused);
        QFETCH(QString, memo);

        TForm1 form;
        QString raised;
        // The first exception ends the row, so the comparisons below see the state at the moment
        // of failure. A QFAIL inside perform() returns from perform() alone: the row counts as
        // failed, but the loop goes on.
        for (const QString& action : actions) {
            try {
                perform(form, *log, action);
            } catch (const Exception& e) {
                raised = e.Message;
                break;
            }
        }
        // The form is still alive here, so the release of its last voice object is not among the
        // calls, and the rows do not list it.
        QCOMPARE(voiceCalls(*log), calls);
        QCOMPARE(raised, error);
        QCOMPARE(Paused, paused);
        QCOMPARE(form.Memo1->toPlainText(), memo);
    }

    void slidersShowTheirValueAndRunOnlyWhenMoved() {
        TForm1 form;
        QVERIFY(voiceCalls(*log).isEmpty());  // loading the window runs no change handler
        QCOMPARE(form.Label3->text(), QString("50"));
        QCOMPARE(form.Label6->text(), QString("0"));

        form.TrackBar2->setFocus();
        QTest::keyClick(form.TrackBar2, Qt::Key_Down);  // minimum at the top: down is faster
        QCOMPARE(form.Label6->text(), QString("1"));
        QTest::keyClick(form.TrackBar2, Qt::Key_Home);
        QCOMPARE(form.Label6->text(), QString("-10"));
        // Each key press logs a Rate entry of its own, so the last one belongs to Home. It is
        // still object 1, because slider moves take no new object.
        QCOMPARE(voiceCalls(*log).filter("Rate=").last(), QString("1:Rate=-10"));

        // An angle of -120 is one notch of a common mouse wheel. How far a notch moves a slider
        // depends on the desktop's settings, so the checks ask for a changed value and for label
        // and voice to agree, not for a number.
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(form.TrackBar1, &wheel);
        QVERIFY(form.Label3->text() != "50");
        QCOMPARE(voiceCalls(*log).filter("Volume=").last(), "1:Volume=" + form.Label3->text());
    }

    void buttonsRunTheirCommands() {
        TForm1 form;
        form.Memo1->setPlainText("hi");
        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
        QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
        QVERIFY(Paused);
        QTest::mouseClick(form.BitBtn3, Qt::LeftButton);
        QVERIFY(!Paused);
        // The second click on a button finds Paused true, and the third cuts the pause off, giving
        // the same calls as the table's row for clear after a pause.
        QCOMPARE(voiceCalls(*log),
                 QStringList({"1:Speak(hi,1)", "1:Rate=0", "1:Volume=50", "1:Pause", "1:Released",
                              "2:Speak( ,1)", "2:Rate=0", "2:Volume=50"}));
        QVERIFY(form.Memo1->toPlainText().isEmpty());
    }
};

QTEST_MAIN(TestSpeakingCommands)
#include "tst_speaking_commands.moc"
