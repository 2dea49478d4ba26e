#pragma once

#include <QDialog>
#include <QLabel>
#include <QUrl>

class QCloseEvent;
class QFrame;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;

/// A label that acts as a link: blue, bold, hand cursor, focusable, and activated by a click,
/// Enter or Space. Screen readers see it as a link they can press.
class TLinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLinkLabel(const QString& text, QWidget* parent = nullptr);

    /// Activates the link as a click would.
    void click();

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

/// The About window: product name, version, owner, and a page of contact links. It is created
/// hidden, shown modeless, and only ever hidden again, so its page and text edits persist.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* AOwner = nullptr);

    QFrame* Panel2;
    QLabel* Image1;
    QLabel* Label9;
    QLabel* Label10;
    QLabel* Label11;
    QLabel* Label13;
    QLabel* Label14;
    QLabel* Label15;
    QLabel* Label12;
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QPlainTextEdit* Memo1;
    QWidget* TabSheet3;
    QFrame* Panel3;
    QLabel* Panel4;
    QLabel* Label5;
    TLinkLabel* Label23;
    QLabel* Label6;
    TLinkLabel* Label24;
    QLabel* Label27;
    TLinkLabel* Label28;
    QLabel* Label2;
    TLinkLabel* Label1;
    QLabel* Label3;
    TLinkLabel* Label4;
    QPushButton* BitBtn1;

    /// Where each link of the "Developers" page leads.
    static QUrl mailLink();
    static QUrl twitterLink();
    static QUrl youTubeLink();
    static QUrl facebookLink();
    static QUrl websiteLink();

public slots:
    void BitBtn1Click();
    void Label23Click();
    void Label24Click();
    void Label18Click();
    void Label1Click();
    void Label4Click();

protected:
    /// The close box presses OK, so both ways out leave the same state: hidden, not destroyed.
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildAboutPage();
    QWidget* buildDevelopersPage();
    void centreOverOwner();

    bool placed = false;
};
