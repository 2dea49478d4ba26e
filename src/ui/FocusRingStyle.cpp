/*
 * Lets the wrapped style paint a control and then lays a ring over it when the keyboard has
 * brought the focus there. applyTo hands one shared style object to the suitable widgets of a
 * window, and Qt calls the two draw functions whenever such a widget repaints. Both use the same
 * focus test and the same ring.
 */
#include "ui/FocusRingStyle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QPointer>
#include <QSlider>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>

namespace {

bool showsFocus(const QStyleOption* option) {
    return (option->state & QStyle::State_HasFocus) &&
           (option->state & QStyle::State_KeyboardFocusChange);
}

void drawRing(QPainter* painter, const QRect& rect, const QPalette& palette) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPen pen(palette.color(QPalette::Highlight), FocusRingStyle::kRingWidth);
    pen.setJoinStyle(Qt::RoundJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // Inside the control's own rectangle: its parent may clip anything outside.
    const qreal inset = FocusRingStyle::kRingWidth / 2.0;
    // A pen is centred on its path, so half its width falls on either side. With a 3 pixel pen the
    // path moves in by 1.5, and the ring's outer edge meets the rectangle's.
    painter->drawRoundedRect(QRectF(rect).adjusted(inset, inset, -inset, -inset), 2, 2);
    painter->restore();
}

}  // namespace

FocusRingStyle::FocusRingStyle(QStyle* base) : QProxyStyle(base) {}

FocusRingStyle* FocusRingStyle::instance() {
    static QPointer<FocusRingStyle> style;
    // The QPointer turns null when the application deletes the style, so a stale pointer is never
    // returned.
    if (!style) {
        // A style of the application's own kind: the proxy owns its base, so it cannot be the
        // application's object itself.
        style = new FocusRingStyle(QStyleFactory::create(QApplication::style()->name()));
        style->setParent(qApp);
    }
    return style;
}

void FocusRingStyle::applyTo(QWidget* window) {
    FocusRingStyle* style = instance();
    // Finds children at every depth, but just those that exist now, so call this once the window
    // is built. setStyle takes no ownership, which lets all of them share the object.
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QSlider*>(widget) ||
            qobject_cast<QComboBox*>(widget) || qobject_cast<QTabBar*>(widget))
            widget->setStyle(style);
    }
}

void FocusRingStyle::drawControl(ControlElement element, const QStyleOption* option,
                                 QPainter* painter, const QWidget* widget) const {
    // The base style paints first, otherwise it would cover the ring.
    QProxyStyle::drawControl(element, option, painter, widget);
    switch (element) {
        case CE_PushButton:
        case CE_CheckBox:
        case CE_RadioButton:
        case CE_TabBarTab:
            if (showsFocus(option)) drawRing(painter, option->rect, option->palette);
            break;
        default:
            break;
    }
}

void FocusRingStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                        QPainter* painter, const QWidget* widget) const {
    // Sliders and combo boxes are painted through this function and not drawControl, so they need
    // the ring here as well.
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if ((control == CC_Slider || control == CC_ComboBox) && showsFocus(option))
        drawRing(painter, option->rect, option->palette);
}
