/*
 * Builds a non-modal About window: a header with picture and facts, a page of text, a page of
 * contact links, and an OK button. The links are labels made clickable. Mouse release, keyboard
 * and screen reader press all meet in one method that emits a signal, and the signal runs a
 * handler that builds an address and hands it to openLink. The OK button and the window's close
 * button share one route, which hides the window. The first show places it over its owner, and
 * later shows leave it where it is.
 */
#include "ui/Unit2.h"

#include <algorithm>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QUrlQuery>
#include <QVBoxLayout>

#include "platform/DesktopServices.h"
#include "platform/ErrorBoundary.h"
#include "ui/ContactPoints.h"
#include "ui/Metrics.h"

namespace {

QSize designSize(int width, int height) {
    return {scaled(width), scaled(height)};
}

QFont tahomaFont(int designPixels, bool bold = false) {
    return tahoma(designPixels, bold);
}

QFont msSansSerifFont(int designPixels, bool bold = false) {
    return designFont(QStringLiteral("MS Sans Serif"), designPixels, bold);
}

// The parent owns the label, so callers keep the returned pointer without deleting it.
QLabel* makeLabel(const QString& text, const QFont& font, QWidget* parent, const char* name) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(font);
    return label;
}

// Takes the size in logical pixels and allocates device pixels: 150 x 140 at a ratio of 2 gives a
// 300 x 280 pixmap.
QPixmap renderPicture(const QString& resource, QSize size, qreal devicePixelRatio) {
    QPixmap pixmap(size * devicePixelRatio);
    // Must come before the painter is opened: the painter then works in logical units, so the
    // target rectangle below is the plain size and still fills every device pixel.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap has undefined contents, so without this the parts the drawing leaves uncovered
    // would show garbage.
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(resource);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));  // stretched to fit
    return pixmap;
}

// Expects host and path without a scheme, the form in which the contact constants are also shown
// on the labels.
QUrl webLink(const QString& hostAndPath) {
    return QUrl(QStringLiteral("https://") + hostAndPath);
}

// Screen readers see a link label as a link with a press action, not as static text.
class LinkLabelAccessible : public QAccessibleWidget {
public:
    explicit LinkLabelAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Link) {}

    // An accessible name set on the widget wins; only an empty one falls back to the visible text,
    // so a link is never announced without a name while it has text.
    QString text(QAccessible::Text kind) const override {
        QString value = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && value.isEmpty())
            value = static_cast<QLabel*>(widget())->text();
        return value;
    }

    // The press action is put first, ahead of those the base class offers, and doAction must go on
    // handling each name listed here.
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    // A press takes the same route as a mouse click; other actions, such as setting the focus,
    // stay with the base class.
    void doAction(const QString& action) override {
        if (action == pressAction())
            static_cast<TLinkLabel*>(widget())->click();
        else
            QAccessibleWidget::doAction(action);
    }
};

// Qt asks installed factories by class name. Returning null for other names lets it try further
// factories and base classes, so ordinary labels keep their standard interface. The name is
// compared as text and must follow the class if that is renamed.
QAccessibleInterface* linkLabelAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("TLinkLabel") && object && object->isWidgetType())
        return new LinkLabelAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

TLinkLabel::TLinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    // A static local is initialised once per process, so the first link installs the factory and
    // later links do not install it again.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(linkLabelAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    setFont(msSansSerifFont(11, true));
    QPalette linkPalette = palette();
    linkPalette.setColor(QPalette::WindowText, Qt::blue);
    setPalette(linkPalette);
    setCursor(Qt::PointingHandCursor);
    // Strong focus accepts both Tab and a click, so the links can be reached without a mouse.
    setFocusPolicy(Qt::StrongFocus);
    // The label may not grow wider than its text, which keeps the blank space beside it from
    // acting as a link.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

// The one place the signal is emitted, used by the mouse, the keyboard and the accessible press
// action alike.
void TLinkLabel::click() {
    emit clicked();
}

// A left press is only accepted here, so it does not travel on to the parent; the link acts on
// release.
void TLinkLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        QLabel::mousePressEvent(event);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the label cancels the click, as with a push button: the user can press,
    // slide off and let go without opening anything.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        click();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

// Return and Enter (the keypad key) are accepted here because an unhandled one would reach the
// dialog and press its default OK button, hiding the window instead of following the link. Other
// keys go to the base class, so Escape still works for the dialog.
void TLinkLabel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            event->accept();
            click();
            return;
        default:
            QLabel::keyPressEvent(event);
    }
}

// A label draws no focus frame, so the focused link is underlined instead.
void TLinkLabel::focusInEvent(QFocusEvent* event) {
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    QLabel::focusInEvent(event);
}

// Undoes only the underline and keeps the rest of the current font, so a font set while the link
// had the focus survives.
void TLinkLabel::focusOutEvent(QFocusEvent* event) {
    QFont plain = font();
    plain.setUnderline(false);
    setFont(plain);
    QLabel::focusOutEvent(event);
}

// CustomizeWindowHint switches off the default title bar buttons, so only the title and the close
// button named here are asked for.
TForm2::TForm2(QWidget* AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(tr("About"));
    setModal(false);
    // Closing the main window ends the program even while this window is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Set before the children are made; those without a font of their own, such as the tabs,
    // inherit it.
    setFont(tahomaFont(11));

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    // Lowered outside, raised inside: the etched edge of the product panel.
    Panel2->setFrameStyle(QFrame::Box | QFrame::Sunken);
    auto* panelLayout = new QVBoxLayout(Panel2);
    panelLayout->setContentsMargins(scaled(7), scaled(7), scaled(7), scaled(8));
    panelLayout->setSpacing(scaled(6));
    panelLayout->addWidget(buildHeader());

    // The pages lie over the lower part of the product panel.
    PageControl1 = new QTabWidget(Panel2);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setAccessibleName(tr("About pages"));
    PageControl1->setMinimumHeight(scaled(120));
    // The page functions return widgets without a parent; addTab takes them over, and the tab
    // widget then deletes them.
    PageControl1->addTab(buildAboutPage(), tr("About"));
    PageControl1->addTab(buildDevelopersPage(), tr("Developers"));
    PageControl1->setCurrentIndex(0);
    // The stretch of 1 gives extra height to the pages.
    panelLayout->addWidget(PageControl1, 1);

    BitBtn1 = new QPushButton(QIcon(QStringLiteral(":/icons/ok.svg")), tr("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setFont(tahomaFont(12));
    BitBtn1->setCursor(Qt::PointingHandCursor);
    // Enter presses OK unless the focused widget handles the key itself.
    BitBtn1->setDefault(true);
    BitBtn1->setAutoDefault(true);
    BitBtn1->setMinimumSize(designSize(112, 25));
    BitBtn1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(BitBtn1, &QPushButton::clicked, this, guarded(this, &TForm2::BitBtn1Click));

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, scaled(6), 0, 0);
    // Equal stretches on both sides keep the button centred at any window width.
    buttonRow->addStretch();
    buttonRow->addWidget(BitBtn1);
    buttonRow->addStretch();

    auto* windowLayout = new QVBoxLayout(this);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->setSpacing(0);
    windowLayout->addWidget(Panel2, 1);
    windowLayout->addLayout(buttonRow);

    // The drawn size, unless the fonts at hand need more room.
    resize(designSize(711, 393).expandedTo(minimumSizeHint()));
}

// Needs Panel2, which becomes the parent; the caller puts the returned widget into the panel's
// layout.
QWidget* TForm2::buildHeader() {
    auto* header = new QWidget(Panel2);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(scaled(15));

    Image1 = new QLabel(header);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The size is fixed before the picture is drawn because the next step reads it back as the
    // size to render.
    Image1->setFixedSize(designSize(153, 146));
    Image1->setPixmap(renderPicture(QStringLiteral(":/pictures/product.svg"), Image1->size(),
                                    qApp->devicePixelRatio()));
    Image1->setAccessibleName(QStringLiteral("Parlevo Text Reader"));
    headerLayout->addWidget(Image1, 0, Qt::AlignTop);

    const QFont captionFont = tahomaFont(11);
    const QFont valueFont = msSansSerifFont(11, true);
    Label9 = makeLabel(tr("Product Name:"), captionFont, header, "Label9");
    Label10 = makeLabel(tr("Version:"), captionFont, header, "Label10");
    Label11 = makeLabel(tr("Ownership:"), captionFont, header, "Label11");
    Label13 = makeLabel(QStringLiteral("Parlevo Text Reader"), valueFont, header, "Label13");
    Label14 = makeLabel(QStringLiteral(PARLEVO_VERSION), valueFont, header, "Label14");
    Label15 = makeLabel(ContactPoints::OwnerName, valueFont, header, "Label15");
    Label12 = makeLabel(tr("This free application may be passed on by CD-ROM, "
                           "DVD-ROM, disks, magazines and websites."),
                        captionFont, header, "Label12");

    auto* facts = new QGridLayout;
    facts->setContentsMargins(0, scaled(8), 0, 0);
    facts->setHorizontalSpacing(scaled(6));
    facts->setVerticalSpacing(scaled(3));
    facts->setColumnMinimumWidth(0, scaled(82));
    facts->addWidget(Label9, 0, 0);
    facts->addWidget(Label13, 0, 1);
    facts->addWidget(Label10, 1, 0);
    facts->addWidget(Label14, 1, 1);
    facts->addWidget(Label11, 2, 0);
    facts->addWidget(Label15, 2, 1);
    // Row 3 holds no widget: its minimum height is the gap between the facts and the note in row
    // 4.
    facts->setRowMinimumHeight(3, scaled(13));
    facts->addWidget(Label12, 4, 0, 1, 2);
    facts->setColumnStretch(1, 1);
    // The empty row 5 takes all spare height, so the rows above stay together at the top.
    facts->setRowStretch(5, 1);
    headerLayout->addLayout(facts, 1);
    return header;
}

QWidget* TForm2::buildAboutPage() {
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    Memo1 = new QPlainTextEdit(TabSheet1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFont(msSansSerifFont(16));
    Memo1->setAccessibleName(tr("About Parlevo Text Reader"));
    // Tab leaves the text box instead of typing a tab character, so keyboard users can get past
    // it.
    Memo1->setTabChangesFocus(true);
    // One paragraph: the box wraps it to its width, in every language.
    Memo1->setPlainText(
        tr("Parlevo Text Reader is a lightweight and user-friendly piece of software that "
           "allows the user to convert Text To Speech."));
    auto* pageLayout = new QVBoxLayout(TabSheet1);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(Memo1);
    return TabSheet1;
}

QWidget* TForm2::buildDevelopersPage() {
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    Panel3 = new QFrame(TabSheet3);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* pageLayout = new QVBoxLayout(TabSheet3);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(Panel3);

    // A framed, centred label serves as the heading strip over the links.
    Panel4 = makeLabel(QString(ContactPoints::OwnerName) + QLatin1Char(':'),
                       msSansSerifFont(11, true), Panel3, "Panel4");
    Panel4->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel4->setAlignment(Qt::AlignCenter);
    Panel4->setFixedHeight(scaled(17));

    const QFont captionFont = tahomaFont(11);
    Label5 = makeLabel(tr("Email:"), captionFont, Panel3, "Label5");
    Label23 = new TLinkLabel(ContactPoints::Email, Panel3);
    Label6 = makeLabel(tr("Twitter:"), captionFont, Panel3, "Label6");
    Label24 = new TLinkLabel(QLatin1Char('@') + QString(ContactPoints::TwitterHandle), Panel3);
    Label27 = makeLabel(tr("YouTube Channel:"), captionFont, Panel3, "Label27");
    Label28 = new TLinkLabel(ContactPoints::YouTubeChannel, Panel3);
    Label2 = makeLabel(tr("Facebook Account:"), captionFont, Panel3, "Label2");
    Label1 = new TLinkLabel(ContactPoints::FacebookPage, Panel3);
    Label3 = makeLabel(tr("Website:"), captionFont, Panel3, "Label3");
    Label4 = new TLinkLabel(ContactPoints::Website, Panel3);

    // One line of the link table. The description is kept untranslated, only marked by QT_TR_NOOP,
    // and goes through tr() when the loop applies it.
    struct Row {
        QLabel* caption;
        TLinkLabel* link;
        const char* name;
        const char* description;
        void (TForm2::*handler)();
    };
    // The order here is the order on the page. The handler for Label28 is Label18Click, so the
    // numbers do not always match.
    const Row rows[] = {
        {Label5, Label23, "Label23", QT_TR_NOOP("Writes an e-mail"), &TForm2::Label23Click},
        {Label6, Label24, "Label24", QT_TR_NOOP("Opens the Twitter account"),
         &TForm2::Label24Click},
        {Label27, Label28, "Label28", QT_TR_NOOP("Opens the YouTube channel"),
         &TForm2::Label18Click},
        {Label2, Label1, "Label1", QT_TR_NOOP("Opens the Facebook page"), &TForm2::Label1Click},
        {Label3, Label4, "Label4", QT_TR_NOOP("Opens the website"), &TForm2::Label4Click},
    };

    auto* links = new QGridLayout;
    links->setContentsMargins(scaled(8), scaled(13), scaled(8), 0);
    links->setHorizontalSpacing(scaled(6));
    links->setVerticalSpacing(scaled(6));
    links->setColumnMinimumWidth(0, scaled(90));
    int row = 0;
    for (const Row& r : rows) {
        r.link->setObjectName(QLatin1String(r.name));
        r.caption->setBuddy(r.link);
        // Caption and address are joined, as in "Website:" followed by the address, so a screen
        // reader user hears what kind of link has the focus.
        r.link->setAccessibleName(r.caption->text() + QLatin1Char(' ') + r.link->text());
        r.link->setAccessibleDescription(tr(r.description));
        connect(r.link, &TLinkLabel::clicked, this, guarded(this, r.handler));
        links->addWidget(r.caption, row, 0);
        links->addWidget(r.link, row, 1, Qt::AlignLeft);
        ++row;
    }
    links->setColumnStretch(1, 1);
    // After the loop row is one past the last link, 5 for the five entries, so the stretch falls
    // on an empty row and the links stay at the top.
    links->setRowStretch(row, 1);

    auto* panelLayout = new QVBoxLayout(Panel3);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    panelLayout->addWidget(Panel4);
    panelLayout->addLayout(links, 1);
    return TabSheet3;
}

// Gives mailto:, the address, then ?subject=%20&body=%20. The address is set as the path because a
// mailto URL has no host part.
QUrl TForm2::mailLink() {
    // Subject and body are one blank each; QUrlQuery encodes them as %20.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QStringLiteral(" "));
    query.addQueryItem(QStringLiteral("body"), QStringLiteral(" "));
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(ContactPoints::Email);
    url.setQuery(query);
    return url;
}

// The handle is stored without "@"; the label adds that sign for display, and the link must not
// have it.
QUrl TForm2::twitterLink() {
    return webLink(QStringLiteral("twitter.com/") + QString(ContactPoints::TwitterHandle));
}

QUrl TForm2::youTubeLink() {
    return webLink(ContactPoints::YouTubeChannel);
}

QUrl TForm2::facebookLink() {
    return webLink(ContactPoints::FacebookPage);
}

// Only the link gets the closing slash; the label shows the constant as it stands.
QUrl TForm2::websiteLink() {
    return webLink(QString(ContactPoints::Website) + QLatin1Char('/'));
}

// Hides rather than deletes, so the same object can be shown again with its tab and position kept.
void TForm2::BitBtn1Click() {
    hide();
}

// The desktop's answer is not looked at: there is nothing more this window could do.
void TForm2::Label23Click() {
    openLink(mailLink());
}

void TForm2::Label24Click() {
    openLink(twitterLink());
}

void TForm2::Label18Click() {
    openLink(youTubeLink());
}

void TForm2::Label1Click() {
    openLink(facebookLink());
}

void TForm2::Label4Click() {
    openLink(websiteLink());
}

// The title bar's close button runs the OK button's handler, so whatever is added there also
// happens here. The base class is not called, so QDialog's own close handling does not run.
void TForm2::closeEvent(QCloseEvent* event) {
    BitBtn1->click();
    event->accept();
}

// Placed before the base class handles the show, and just once: a window the user has moved is not
// pulled back when shown again.
void TForm2::showEvent(QShowEvent* event) {
    if (!placed) {
        centreOverOwner();
        placed = true;
    }
    QDialog::showEvent(event);
}

// Created without a parent, the window has no owner Qt could centre it over; the window that
// asked for it (the main window) is the active one.
void TForm2::centreOverOwner() {
    QWidget* owner = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
    // With no other window to go by, the position is left to the system.
    if (!owner || owner == this) return;
    QRect frame = frameGeometry();
    frame.moveCenter(owner->frameGeometry().center());
    // The owner's screen is used, not this window's, which may still be on another one before it
    // is moved.
    if (const QScreen* screen = owner->screen()) {
        const QRect available = screen->availableGeometry();
        // Keep the title bar on the screen, even when the window is larger than the screen.
        frame.moveLeft(
            std::max(available.left(), std::min(frame.left(), available.right() - frame.width())));
        // The upper bound is applied first and the lower one last, so the top edge wins. With
        // available top 30 and bottom 1079, a frame 1100 high gets at most -21, then max(30, -21)
        // = 30: the title bar shows and the bottom runs off the screen.
        frame.moveTop(
            std::max(available.top(), std::min(frame.top(), available.bottom() - frame.height())));
    }
    // move() places the frame, not the client area, so the frame's corner is the right value to
    // pass.
    move(frame.topLeft());
}
