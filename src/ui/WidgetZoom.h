#pragma once

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <array>
#include <vector>

/// Enlarges chosen widgets for people with low vision: their fonts, fixed heights and list
/// rows, in steps from 100 % to 300 %, always from the sizes they were given (never compounded).
class WidgetZoom : public QObject {
    Q_OBJECT
public:
    static constexpr std::array<int, 6> kSteps{100, 125, 150, 200, 250, 300};

    /// The step after percent, or before it; the last and the first stay.
    static int larger(int percent);
    static int smaller(int percent);
    /// The step nearest percent (a remembered value that is no step).
    static int nearest(int percent);

    explicit WidgetZoom(QObject* parent) : QObject(parent) {}

    /// Zoomed from now on, at the sizes it has now.
    void add(QWidget* widget);
    void setPercent(int percent);
    int percent() const { return current; }

signals:
    void zoomed(int percent);

private:
    struct Zoomed {
        QPointer<QWidget> widget;
        QFont font;
        int fixedHeight;  // 0 when the height is not fixed
        int rowHeight;    // a table's rows; 0 for others
    };
    void apply(const Zoomed& zoomed) const;

    std::vector<Zoomed> widgets;
    int current = 100;
};
