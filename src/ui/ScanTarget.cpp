#include "ui/ScanTarget.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>

ScanHighlight::ScanHighlight(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void ScanHighlight::cover(const QRect& area, const QString& caption, const QFont& font,
                          Qt::Alignment alignment) {
    text = caption;
    textAlignment = alignment;
    isItem = !caption.isNull();
    setFont(font);
    setGeometry(area);
    raise();
    show();
    update();
}

void ScanHighlight::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor highlight = palette().color(QPalette::Active, QPalette::Highlight);
    const QColor highlightedText = palette().color(QPalette::Active, QPalette::HighlightedText);
    if (isItem) {
        // The item itself in the selection's colours, so it reads as chosen in any theme; a
        // line in the text's colour inside the fill marks its edge.
        painter.fillRect(rect(), highlight);
        painter.setPen(QPen(highlightedText, 2));
        painter.drawRect(QRectF(rect()).adjusted(4, 4, -4, -4));
        const QRect inside = rect().adjusted(kFrameWidth + 2, 0, -kFrameWidth - 2, 0);
        painter.drawText(inside, textAlignment | Qt::AlignVCenter | Qt::TextSingleLine,
                         fontMetrics().elidedText(text, Qt::ElideRight, inside.width()));
        return;
    }
    QColor tint = highlight;
    tint.setAlpha(50);  // the group's items stay readable under it
    painter.fillRect(rect(), tint);
    const QRect all = rect();
    painter.fillRect(QRect(all.left(), all.top(), all.width(), kFrameWidth), highlight);
    painter.fillRect(QRect(all.left(), all.bottom() - kFrameWidth + 1, all.width(), kFrameWidth),
                     highlight);
    painter.fillRect(QRect(all.left(), all.top(), sideWidth, all.height()), highlight);
    painter.fillRect(QRect(all.right() - sideWidth + 1, all.top(), sideWidth, all.height()),
                     highlight);
}

void revealWidget(QWidget* widget, const QRect& area) {
    for (QWidget* child = widget; child && child->parentWidget(); child = child->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(child->parentWidget());
        if (!stack) continue;
        // A tab widget's pages sit in a stack of its own; the tab bar must follow.
        if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
            tabs->setCurrentWidget(child);
        else
            stack->setCurrentWidget(child);
    }
    // A page shown for the first time lays itself out only when its turn comes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QWidget* inner = widget; inner; inner = inner->parentWidget()) {
        auto* scroll = qobject_cast<QScrollArea*>(
            inner->parentWidget() ? inner->parentWidget()->parentWidget() : nullptr);
        if (!scroll || scroll->widget() != inner) continue;
        const QRect inContent(widget->mapTo(inner, area.topLeft()), area.size());
        const QPoint centre = inContent.center();
        scroll->ensureVisible(centre.x(), centre.y(), inContent.width() / 2 + 4,
                              inContent.height() / 2 + 4);
    }
}

ButtonScanTarget::ButtonScanTarget(std::vector<QAbstractButton*> buttonList, int itemsPerGroup)
    : perGroup(itemsPerGroup) {
    for (QAbstractButton* button : buttonList) buttons.emplace_back(button);
}

int ButtonScanTarget::itemCount() const {
    return int(buttons.size());
}

QString ButtonScanTarget::caption(int item) const {
    const QAbstractButton* button = buttons.at(size_t(item));
    return button ? button->text() : QString();
}

void ButtonScanTarget::highlight(int first, int count, bool item) {
    QAbstractButton* top = buttons.at(size_t(first));
    if (!top) return;
    QWidget* board = top->parentWidget();
    QRect area = top->geometry();
    for (int i = first + 1; i < first + count; ++i)
        if (QAbstractButton* button = buttons.at(size_t(i))) area |= button->geometry();
    revealWidget(board, area);
    // The page's layout may have moved the buttons: measured again after it ran.
    area = top->geometry();
    for (int i = first + 1; i < first + count; ++i)
        if (QAbstractButton* button = buttons.at(size_t(i))) area |= button->geometry();
    ScanHighlight* shown = mark.data();
    if (!shown || shown->parentWidget() != board) mark = shown = new ScanHighlight(board);
    shown->cover(area.adjusted(-2, -2, 2, 2), item ? top->text() : QString(), top->font());
}

void ButtonScanTarget::clearHighlight() {
    if (mark) mark->hide();
}

void ButtonScanTarget::choose(int item) {
    if (QAbstractButton* button = buttons.at(size_t(item))) button->click();
}

ItemViewScanTarget::ItemViewScanTarget(QAbstractItemView* itemView,
                                       std::function<void(int row)> chosenRow, int rowsPerGroup)
    : view(itemView), chosen(std::move(chosenRow)), perGroup(rowsPerGroup) {}

int ItemViewScanTarget::itemCount() const {
    if (!view || !view->model()) return 0;
    int rows = view->model()->rowCount(view->rootIndex());
    while (rows > 0 && caption(rows - 1).isEmpty()) --rows;
    return rows;
}

QString ItemViewScanTarget::caption(int item) const {
    return view->model()->index(item, 0, view->rootIndex()).data(Qt::DisplayRole).toString();
}

void ItemViewScanTarget::highlight(int first, int count, bool item) {
    QAbstractItemView* const list = view.data();
    if (!list || !list->model()) return;
    const QAbstractItemModel* model = list->model();
    const QModelIndex top = model->index(first, 0, list->rootIndex());
    const QModelIndex bottom = model->index(first + count - 1, 0, list->rootIndex());
    revealWidget(list, list->rect());
    // The last row first, then the first: the whole block shows when it fits, its top when not.
    list->scrollTo(bottom);
    list->scrollTo(top);
    QRect area = list->visualRect(top) | list->visualRect(bottom);
    area.setLeft(0);
    area.setRight(list->viewport()->width() - 1);
    ScanHighlight* shown = mark.data();
    if (!shown) mark = shown = new ScanHighlight(list->viewport());
    // A group's frame lies above and below its rows, over the rows next to it, and its sides
    // are thin, so no letter of the group's own rows is hidden.
    shown->setSideWidth(item ? ScanHighlight::kFrameWidth : 2);
    const int around = item ? 1 : ScanHighlight::kFrameWidth;
    // Kept inside the list, so the frame never goes out of sight at its top or bottom.
    shown->cover(area.adjusted(0, -around, 0, around) & list->viewport()->rect(),
                 item ? caption(first) : QString(), list->font(), Qt::AlignLeft);
}

void ItemViewScanTarget::clearHighlight() {
    if (mark) mark->hide();
}

void ItemViewScanTarget::choose(int item) {
    if (chosen) chosen(item);
}
