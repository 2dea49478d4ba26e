#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QAbstractButton;
class QAbstractItemView;

/// A set of items the switch scanner highlights in turn: a board of buttons or a list. Its
/// items are scanned in groups of groupSize(), in order.
class ScanTarget {
public:
    virtual ~ScanTarget() = default;
    /// The items there are now (a list's rows change as it is filled).
    virtual int itemCount() const = 0;
    virtual int groupSize() const { return 8; }
    /// What item says (and speaks when chosen).
    virtual QString caption(int item) const = 0;
    /// Marks items first to first + count - 1, as a group or, with one item, as the item;
    /// brings them into view first (their page forward, scrolled to).
    virtual void highlight(int first, int count, bool item) = 0;
    virtual void clearHighlight() = 0;
    /// The item is chosen: it speaks, as a click on it does.
    virtual void choose(int item) = 0;
};

/// The strong mark of what is scanned: a thick frame in the palette's Highlight colour over
/// a group, lightly tinted; over an item the item's caption in HighlightedText on Highlight.
/// It lies over its parent's children and lets the mouse through.
class ScanHighlight : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFrameWidth = 6;

    explicit ScanHighlight(QWidget* parent);
    /// Covers area (in the parent's coordinates); caption set: the item's mark, in font,
    /// aligned as the item's own text is.
    void cover(const QRect& area, const QString& caption, const QFont& font,
               Qt::Alignment alignment = Qt::AlignCenter);
    /// The width of the group frame's left and right sides: narrower over a list's rows, whose
    /// text starts close to the edge and would be hidden under a full-width side.
    void setSideWidth(int width) { sideWidth = width; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text;
    Qt::Alignment textAlignment = Qt::AlignCenter;
    bool isItem = false;
    int sideWidth = kFrameWidth;
};

/// Brings widget into view: each page that holds it forward, and each scroll area scrolled to
/// area (in widget's coordinates).
void revealWidget(QWidget* widget, const QRect& area);

/// Buttons in board order (a column), scanned in blocks; choosing one clicks it.
class ButtonScanTarget : public ScanTarget {
public:
    ButtonScanTarget(std::vector<QAbstractButton*> buttons, int itemsPerGroup = 8);
    int itemCount() const override;
    int groupSize() const override { return perGroup; }
    QString caption(int item) const override;
    void highlight(int first, int count, bool item) override;
    void clearHighlight() override;
    void choose(int item) override;

private:
    std::vector<QPointer<QAbstractButton>> buttons;
    int perGroup;
    QPointer<ScanHighlight> mark;
};

/// The rows of a list (any item view over a one-column model), scanned in blocks of rows;
/// trailing empty rows (a grid's placeholder) are not scanned. chosen is told the row.
class ItemViewScanTarget : public ScanTarget {
public:
    ItemViewScanTarget(QAbstractItemView* view, std::function<void(int row)> chosen,
                       int rowsPerGroup = 8);
    int itemCount() const override;
    int groupSize() const override { return perGroup; }
    QString caption(int item) const override;
    void highlight(int first, int count, bool item) override;
    void clearHighlight() override;
    void choose(int item) override;

private:
    QPointer<QAbstractItemView> view;
    std::function<void(int)> chosen;
    int perGroup;
    QPointer<ScanHighlight> mark;
};
