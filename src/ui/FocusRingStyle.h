#pragma once

#include <QProxyStyle>

/// The desktop's style with a focus mark that can be seen from across the room: the control
/// that has the keyboard focus gets a ring kRingWidth pixels wide in the palette's highlight
/// colour, over whatever the style draws itself (often a one-pixel frame). As in the styles it
/// wraps, the ring shows once the keyboard has moved the focus, not after a click.
class FocusRingStyle : public QProxyStyle {
    Q_OBJECT
public:
    static constexpr int kRingWidth = 3;

    /// Gives every control of window that takes the keyboard focus and draws no text cursor
    /// (buttons, check boxes, sliders, combo boxes, tab bars) the ring.
    static void applyTo(QWidget* window);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;

private:
    explicit FocusRingStyle(QStyle* base);
    /// One for the whole run, made from the application's style and owned by the application:
    /// a widget keeps a plain pointer to its style, so the style outlives every window.
    static FocusRingStyle* instance();
};
