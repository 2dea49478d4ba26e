// The window by keyboard alone: the menus' Alt letters in English and German, F10, where the
// focus is at start, Tab and Ctrl+Tab in the text area, and focus marks that can be seen in a
// light and a dark palette.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include "app/Translations.h"
#include "support/FakeVoice.h"
#include "ui/IconGroupBox.h"
#include "ui/StringGrid.h"
#include "ui/Unit1.h"

namespace {

/// The character after the one '&' of a menu text, in lower case; none when the text has no
/// '&' or more than one ("&&" is a plain ampersand).
QChar mnemonicOf(const QString& text) {
    QChar found;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&') continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        if (!found.isNull()) return {};
        found = text[i + 1].toLower();
    }
    return found;
}

/// Each menu of the bar with its title and the texts of its items.
struct MenuTexts {
    QMenu* menu;
    QString title;
    QStringList items;
};

QList<MenuTexts> menusOf(const TForm1& form) {
    QList<MenuTexts> menus;
    for (QAction* entry : form.MainMenu1->actions()) {
        QMenu* menu = entry->menu();
        if (!menu) continue;
        MenuTexts texts{menu, menu->title(), {}};
        for (QAction* item : menu->actions())
            if (!item->isSeparator()) texts.items << item->text();
        menus << texts;
    }
    return menus;
}

void showActive(TForm1& form) {
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
}

/// Closes the open menu and leaves the menu bar, as Escape does.
void closeMenus() {
    for (int i = 0; i < 2; ++i)
        if (QWidget* widget = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                                : QApplication::focusWidget();
            qobject_cast<QMenu*>(widget) || qobject_cast<QMenuBar*>(widget))
            QTest::keyClick(widget, Qt::Key_Escape);
}

/// How many pixels in from the edge, along the middle row or column of image, are the ring's
/// colour: the thickness of the focus mark there.
int ringThickness(const QImage& image, QColor ring) {
    auto isRing = [&](int x, int y) {
        const QColor pixel = image.pixelColor(x, y);
        return std::abs(pixel.red() - ring.red()) + std::abs(pixel.green() - ring.green()) +
                   std::abs(pixel.blue() - ring.blue()) <
               60;
    };
    auto count = [&](auto at, int length) {
        int inARow = 0, most = 0;
        for (int i = 0; i < std::min(length, 6); ++i) {
            inARow = at(i) ? inARow + 1 : 0;
            most = std::max(most, inARow);
        }
        return most;
    };
    const int left = count([&](int i) { return isRing(i, image.height() / 2); }, image.width());
    const int top = count([&](int i) { return isRing(image.width() / 2, i); }, image.height());
    return std::min(left, top);
}

}  // namespace

class TestKeyboard : public QObject {
    Q_OBJECT
    QTemporaryDir folder;  // the shown window keeps its phrase file here
    QString startFolder = QDir::currentPath();

private slots:
    void initTestCase() { QVERIFY(QDir::setCurrent(folder.path())); }
    void cleanupTestCase() { QDir::setCurrent(startFolder); }
    void init() { FakeVoice::install(); }
    void cleanup() {
        // The translators belong to the application; deleting one uninstalls it.
        qDeleteAll(qApp->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly));
    }

    void everyMenuHasItsOwnAltLetter_data() {
        QTest::addColumn<QStringList>("preferred");
        QTest::newRow("English") << QStringList{"en"};
        QTest::newRow("German") << QStringList{"de-de"};
    }
    void everyMenuHasItsOwnAltLetter() {
        QFETCH(QStringList, preferred);
        const QList<MenuTexts> english = menusOf(TForm1());
        installTranslations(*qApp, preferred);
        TForm1 form;
        const QList<MenuTexts> menus = menusOf(form);
        QCOMPARE(menus.size(), english.size());

        // The window's own Alt keys (Alt+O) must not be taken by a menu's title.
        QSet<QChar> titleLetters;
        for (const QAction* action : form.findChildren<QAction*>()) {
            const QKeySequence keys = action->shortcut();
            if (!keys.isEmpty() && keys[0].keyboardModifiers() == Qt::AltModifier &&
                keys[0].key() >= Qt::Key_A && keys[0].key() <= Qt::Key_Z)
                titleLetters << QChar(u'a' + (keys[0].key() - Qt::Key_A));
        }
        for (qsizetype m = 0; m < menus.size(); ++m) {
            const MenuTexts& menu = menus[m];
            const QChar title = mnemonicOf(menu.title);
            QVERIFY2(title.isLetterOrNumber(), qPrintable(menu.title + " has no Alt letter"));
            if (preferred.first() != "en")
                QVERIFY2(menu.title != english[m].title,
                         qPrintable(menu.title + " is not translated"));
            QVERIFY2(!titleLetters.contains(title), qPrintable(menu.title + " clashes"));
            titleLetters << title;
            QSet<QChar> itemLetters;
            QCOMPARE(menu.items.size(), english[m].items.size());
            for (qsizetype i = 0; i < menu.items.size(); ++i) {
                const QString& item = menu.items[i];
                const QChar letter = mnemonicOf(item);
                QVERIFY2(letter.isLetterOrNumber(), qPrintable(item + " has no Alt letter"));
                QVERIFY2(!itemLetters.contains(letter), qPrintable(item + " clashes"));
                itemLetters << letter;
                if (preferred.first() != "en")
                    QVERIFY2(item != english[m].items[i], qPrintable(item + " is not translated"));
            }
        }

        // The custom phrase page's own Alt letters clash with no menu nor with each other.
        QSet<QChar> pageLetters;
        QStringList pageTexts;
        for (const QLabel* label : form.TabSheet3->findChildren<QLabel*>())
            if (label->buddy()) pageTexts << label->text();
        for (const QPushButton* button : form.TabSheet3->findChildren<QPushButton*>())
            if (!button->text().isEmpty()) pageTexts << button->text();
        QCOMPARE(pageTexts.size(), 4);
        for (const QString& text : pageTexts) {
            const QChar letter = mnemonicOf(text);
            QVERIFY2(letter.isLetterOrNumber(), qPrintable(text + " has no Alt letter"));
            QVERIFY2(!titleLetters.contains(letter) && !pageLetters.contains(letter),
                     qPrintable(text + " clashes"));
            pageLetters << letter;
        }

        // The "Settings:" group stands beside every page: its letters clash with no menu, no
        // letter of the custom phrase page, nor each other; the history page's with no menu and
        // no letter of the group.
        auto lettersOf = [](const QWidget* holder) {
            QStringList texts;
            for (const QAbstractButton* button : holder->findChildren<QAbstractButton*>())
                if (button->text().contains(u'&')) texts << button->text();
            for (const QLabel* label : holder->findChildren<QLabel*>())
                if (label->buddy()) texts << label->text();
            return texts;
        };
        QSet<QChar> settingsLetters;
        const QStringList settingsTexts = lettersOf(form.GroupBox4);
        QCOMPARE(settingsTexts.size(), 7);
        for (const QString& text : settingsTexts) {
            const QChar letter = mnemonicOf(text);
            QVERIFY2(letter.isLetterOrNumber() && !titleLetters.contains(letter) &&
                         !pageLetters.contains(letter) && !settingsLetters.contains(letter),
                     qPrintable(text + " clashes"));
            settingsLetters << letter;
        }
        for (const QString& text : lettersOf(form.TabSheet5)) {
            const QChar letter = mnemonicOf(text);
            QVERIFY2(letter.isLetterOrNumber() && !titleLetters.contains(letter) &&
                         !settingsLetters.contains(letter),
                     qPrintable(text + " clashes"));
        }

        // Alt+1 to Alt+5 take suggested words: no menu, item or page has a digit for its letter.
        for (const QSet<QChar>& letters : {titleLetters, pageLetters})
            for (const QChar letter : letters)
                QVERIFY2(!(letter >= u'1' && letter <= u'5'), qPrintable(QString(letter)));

        // Alt and the title's letter open that menu, from the text area, and type nothing.
        showActive(form);
        QTRY_COMPARE(QApplication::focusWidget(), form.Memo1);
        for (const MenuTexts& menu : menus) {
            const char letter = char(mnemonicOf(menu.title).toLatin1());
            QTest::keyClick(form.Memo1, letter, Qt::AltModifier);
            QCOMPARE(QApplication::activePopupWidget(), menu.menu);
            closeMenus();
            QVERIFY(!QApplication::activePopupWidget());
        }
        QCOMPARE(form.Memo1->toPlainText(), QString());

        // On the custom phrase page, the category's letter reaches the category list.
        form.PageControl1->setCurrentWidget(form.TabSheet2);
        form.StringGrid1->setFocus();
        QTest::keyClick(form.StringGrid1, char(mnemonicOf(form.Label13->text()).toLatin1()),
                        Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), form.ComboBox3);
    }

    void eachKeyOfTheWindowIsTakenOnce() {
        // Keys that work anywhere in the window (F8 for Repeat Last among them) mean one
        // command each.
        TForm1 form;
        QMap<QKeySequence, QString> taken;
        for (const QAction* action : form.findChildren<QAction*>()) {
            if (action->shortcutContext() == Qt::WidgetShortcut) continue;
            for (const QKeySequence& key : action->shortcuts()) {
                QVERIFY2(!taken.contains(key),
                         qPrintable(key.toString() + " is taken by " + taken.value(key) + " and " +
                                    action->objectName()));
                taken.insert(key, action->objectName());
            }
        }
        QCOMPARE(taken.value(QKeySequence(Qt::Key_F8)), QString("RepeatLast1"));
    }

    void f10OpensTheMenus() {
        TForm1 form;
        showActive(form);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
        QCOMPARE(QApplication::activePopupWidget(), form.File1);
        // On to the next menu with the arrow keys.
        QTest::keyClick(form.File1, Qt::Key_Right);
        QCOMPARE(QApplication::activePopupWidget(), form.View1);
        closeMenus();
    }

    void typingGoesIntoTheTextFromTheStart() {
        TForm1 form;
        QSignalSpy refreshed(&form, &TForm1::phrasesRefreshed);
        showActive(form);
        QVERIFY(refreshed.wait());  // the start-up work after the window appears is done
        QTest::keyClicks(QApplication::focusWidget(), "Hello");
        QCOMPARE(form.Memo1->toPlainText(), QString("Hello"));
    }

    void tabLeavesTheTextAreaAndCtrlTabTypesATab() {
        TForm1 form;
        showActive(form);
        form.Memo1->setFocus();
        form.Memo1->setPlainText("a");
        form.Memo1->moveCursor(QTextCursor::End);
        QTest::keyClick(form.Memo1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.BitBtn3);
        QTest::keyClick(form.BitBtn3, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), form.Memo1);
        QCOMPARE(form.Memo1->toPlainText(), QString("a"));
        QTest::keyClick(form.Memo1, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(form.Memo1->toPlainText(), QString("a\t"));
        QCOMPARE(QApplication::focusWidget(), form.Memo1);
    }

    void theFocusMarkCanBeSeen_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("dark");
        for (const bool dark : {false, true}) {
            for (const char* control : {"BitBtn1", "TrackBar1", "CheckBox1"})
                QTest::addRow("%s, %s", control, dark ? "dark" : "light") << control << dark;
        }
    }
    void theFocusMarkCanBeSeen() {
        QFETCH(QString, control);
        QFETCH(bool, dark);
        TForm1 form;
        if (dark) {
            QPalette palette = form.palette();
            palette.setColor(QPalette::Window, QColor(45, 45, 48));
            palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
            palette.setColor(QPalette::Base, QColor(30, 30, 30));
            palette.setColor(QPalette::Text, QColor(230, 230, 230));
            palette.setColor(QPalette::Button, QColor(60, 60, 64));
            palette.setColor(QPalette::ButtonText, QColor(230, 230, 230));
            palette.setColor(QPalette::Highlight, QColor(61, 174, 233));
            form.setPalette(palette);
        }
        showActive(form);
        auto* target = form.findChild<QWidget*>(control);
        QVERIFY(target);
        // Reached as a keyboard user reaches it.
        form.Memo1->setFocus();
        for (int i = 0; i < 40 && QApplication::focusWidget() != target; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), target);
        const QColor ring = target->palette().color(QPalette::Highlight);
        QVERIFY2(ringThickness(target->grab().toImage(), ring) >= 2,
                 "the focus mark is thinner than two pixels");
        // Only the control that has the focus is marked.
        QVERIFY(ringThickness(form.BitBtn2->grab().toImage(), ring) == 0);
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
