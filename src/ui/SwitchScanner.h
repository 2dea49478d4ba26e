#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

#include "ui/ScanTarget.h"

class QTimer;

/// Switch access to the phrases: the groups of every target (blocks of a board's buttons, of a
/// list's rows), then the items of the group chosen, are highlighted in turn, and a switch (a
/// key) chooses. One state machine: off, scanning the groups, or scanning a group's items.
///
/// Automatic: a timer moves the highlight every interval; the choose key chooses. Step: the
/// move key moves, the choose key chooses. A pass through a group's items with no choice
/// goes back to the groups at that group; a choice speaks the item and starts again at the
/// first group. While on, it takes the switch keys from every widget of its window (an
/// event filter), so the switch works wherever the focus is.
class SwitchScanner : public QObject {
    Q_OBJECT
public:
    enum class Mode { Automatic, Step };
    enum class Level { Off, Groups, Items };
    static constexpr int kMinimumIntervalMs = 500;
    static constexpr int kMaximumIntervalMs = 5000;
    static constexpr int kDefaultIntervalMs = 1500;

    /// window: whose keys are the switch's while scanning is on.
    explicit SwitchScanner(QWidget* window);
    ~SwitchScanner() override;

    /// Scanned after those added before.
    void addTarget(std::unique_ptr<ScanTarget> target);

    void setMode(Mode mode);
    Mode mode() const { return scanMode; }
    void setInterval(int milliseconds);
    int interval() const;
    /// The key that chooses; 0 for the defaults (Space or Enter in Automatic, Enter in Step).
    void setChooseKey(int key);
    int chooseKey() const { return assignedKey; }

    void start();
    void stop();
    /// Draws the highlight again where its items now are (after a zoom), telling no one.
    void refreshHighlight();
    bool isOn() const { return level != Level::Off; }
    Level currentLevel() const { return level; }
    /// The group highlighted, counted over every target; the item within it (-1 at the groups).
    int currentGroup() const { return group; }
    int currentItem() const { return item; }

    /// The next step: the timer's tick in Automatic, the move switch in Step.
    void move();
    /// The choose switch: into the group highlighted, or the item highlighted is chosen.
    void choose();

    /// Waits for the next key pressed in the window and makes it the choose key (Escape
    /// cancels); keyAssigned tells.
    void captureNextKey();
    bool isCapturingKey() const { return capturing; }

    /// A key's name as the user reads it ("Space", "F12").
    static QString keyName(int key);

signals:
    /// Each highlight: a group (item -1) or an item, with the item's caption (a group's: its
    /// first item's; none for the first group shown again right after a choice); group -1
    /// when there is nothing to scan.
    void highlighted(int group, int item, const QString& caption);
    void itemChosen(const QString& caption);
    void keyAssigned(int key);
    /// Scanning went on or off.
    void switched(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Group {
        ScanTarget* target;
        int first;
        int count;
    };
    std::vector<Group> groups() const;
    void show(bool announce = true, bool withCaption = true);
    void clearHighlights();
    void restartTimer();
    void setFilter(bool on);
    bool isMoveKey(int key) const;
    bool isChooseKey(int key) const;

    QWidget* window;
    std::vector<std::unique_ptr<ScanTarget>> targets;
    QTimer* timer;
    Mode scanMode = Mode::Automatic;
    Level level = Level::Off;
    int group = 0;
    int item = -1;
    int assignedKey = 0;
    bool capturing = false;
    bool filtering = false;
};
