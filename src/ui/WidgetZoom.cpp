/*
 * Scales registered widgets by a percentage. add() records a widget's present font, fixed height
 * and row height; setPercent() snaps the request to a step and has apply() recompute the sizes
 * from that record, so going 100, 300, 100 ends where it began.
 */
#include "ui/WidgetZoom.h"

#include <QHeaderView>
#include <QTableView>
#include <algorithm>
#include <cmath>
#include <cstdlib>

int WidgetZoom::larger(int percent) {
    for (int step : kSteps)
        if (step > percent) return step;
    return kSteps.back();
}

int WidgetZoom::smaller(int percent) {
    for (auto step = kSteps.rbegin(); step != kSteps.rend(); ++step)
        if (*step < percent) return *step;
    return kSteps.front();
}

int WidgetZoom::nearest(int percent) {
    // On a tie the first, smaller step wins: 175 is 25 away from both 150 and 200 and gives 150.
    return *std::min_element(kSteps.begin(), kSteps.end(), [percent](int a, int b) {
        return std::abs(a - percent) < std::abs(b - percent);
    });
}

void WidgetZoom::add(QWidget* widget) {
    Zoomed zoomed{widget, widget->font(), 0, 0};
    if (widget->minimumHeight() == widget->maximumHeight())
        zoomed.fixedHeight = widget->minimumHeight();
    if (auto* table = qobject_cast<QTableView*>(widget))
        zoomed.rowHeight = table->verticalHeader()->defaultSectionSize();
    widgets.push_back(zoomed);
    // A widget added while zoomed catches up at once; its record was taken before this, so it
    // holds the unscaled sizes.
    if (current != 100) apply(widgets.back());
}

void WidgetZoom::setPercent(int percent) {
    percent = nearest(percent);
    if (percent == current) return;
    current = percent;
    for (const Zoomed& zoomed : widgets) apply(zoomed);
    emit zoomed(current);
}

void WidgetZoom::apply(const Zoomed& zoomed) const {
    QWidget* widget = zoomed.widget;
    if (!widget) return;
    const double factor = current / 100.0;
    QFont font = zoomed.font;
    // A font set in pixels reports a point size of -1, so its pixel size is scaled instead.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(zoomed.font.pointSizeF() * factor);
    else
        font.setPixelSize(int(std::lround(zoomed.font.pixelSize() * factor)));
    widget->setFont(font);
    if (zoomed.fixedHeight > 0)
        widget->setFixedHeight(int(std::lround(zoomed.fixedHeight * factor)));
    if (zoomed.rowHeight > 0) {
        // The cast holds because add() sets rowHeight only for a QTableView.
        auto* header = static_cast<QTableView*>(widget)->verticalHeader();
        header->setMinimumSectionSize(1);
        header->setDefaultSectionSize(int(std::lround(zoomed.rowHeight * factor)));
    }
}
