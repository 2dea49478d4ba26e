/*
 * Lets a window be worked with one or two keys by highlighting groups of items, then the items of
 * the chosen group. The targets supply items, captions and highlights; level, group and item hold
 * where the scan is. The timer or the move key calls move, and the choose key calls choose, which
 * enters a group or picks an item and returns to the first group. An event filter on the
 * application catches those keys while scanning, and also catches the next key when one is to be
 * assigned. Groups are worked out afresh at each step, so stored positions are brought back into
 * range before use.
 */
#include "ui/SwitchScanner.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "platform/ErrorBoundary.h"

SwitchScanner::SwitchScanner(QWidget* scannedWindow)
    : QObject(scannedWindow), window(scannedWindow), timer(new QTimer(this)) {
    timer->setInterval(kDefaultIntervalMs);
    connect(timer, &QTimer::timeout, this, guarded(this, &SwitchScanner::move));
}

SwitchScanner::~SwitchScanner() {
    // The application object may already be gone at shutdown, and with it the filter list.
    if (qApp) setFilter(false);
}

void SwitchScanner::addTarget(std::unique_ptr<ScanTarget> target) {
    targets.push_back(std::move(target));
}

void SwitchScanner::setMode(Mode mode) {
    scanMode = mode;
    if (isOn()) restartTimer();
}

void SwitchScanner::setInterval(int milliseconds) {
    // At least 1 ms, as a zero interval would fire on every pass of the event loop.
    timer->setInterval(std::max(milliseconds, 1));
    if (timer->isActive()) restartTimer();
}

int SwitchScanner::interval() const {
    return timer->interval();
}

// Zero means no key is assigned, and isChooseKey falls back to its default keys.
void SwitchScanner::setChooseKey(int key) {
    assignedKey = key;
}

// Cuts each target's items into runs of groupSize, the last one shorter: 12 items in fives give
// runs starting at 0, 5 and 10 with counts 5, 5 and 2. A target without items adds no group, so
// each group has at least one item. The size is at least 1, or the loop would not advance.
std::vector<SwitchScanner::Group> SwitchScanner::groups() const {
    std::vector<Group> all;
    for (const auto& target : targets) {
        const int count = target->itemCount();
        const int size = std::max(target->groupSize(), 1);
        for (int first = 0; first < count; first += size)
            all.push_back({target.get(), first, std::min(size, count - first)});
    }
    return all;
}

// Called while already scanning, this goes back to the first group without sending switched again.
void SwitchScanner::start() {
    const bool wasOn = isOn();
    level = Level::Groups;
    group = 0;
    item = -1;
    setFilter(true);
    show();
    restartTimer();
    if (!wasOn) emit switched(true);
}

void SwitchScanner::stop() {
    if (!isOn()) return;
    level = Level::Off;
    timer->stop();
    clearHighlights();
    // The filter stays if a key is still waiting to be captured.
    setFilter(capturing);
    emit switched(false);
}

void SwitchScanner::move() {
    if (!isOn()) return;
    const std::vector<Group> all = groups();
    if (all.empty()) {
        level = Level::Groups;
        group = 0;
        item = -1;
        show();
        return;
    }
    group = std::min(group, int(all.size()) - 1);
    if (level == Level::Groups) {
        group = (group + 1) % int(all.size());
    } else if (++item >= all[size_t(group)].count) {
        // A pass with no choice: back to the groups, at this one.
        level = Level::Groups;
        // In a group of three, item goes 0, 1, 2; the next move makes it 3, which ends the pass.
        // The group is highlighted whole again, and only the move after that goes on to the next
        // one.
        item = -1;
    }
    show();
}

void SwitchScanner::choose() {
    if (!isOn()) return;
    const std::vector<Group> all = groups();
    if (all.empty()) return;
    group = std::min(group, int(all.size()) - 1);
    // Refers to the local list, so it stays valid even if the choice changes the target's items.
    const Group& chosen = all[size_t(group)];
    if (level == Level::Groups) {
        level = Level::Items;
        item = 0;
        show();
        restartTimer();  // the first item gets its whole interval
        return;
    }
    // Item 1 of a group that starts at 10 is the target's item 11. The limit matters if the group
    // has shrunk since it was shown.
    const int index = chosen.first + std::min(item, chosen.count - 1);
    // Read before the choice, which may change what is at this index.
    const QString caption = chosen.target->caption(index);
    level = Level::Groups;
    group = 0;
    item = -1;
    emit itemChosen(caption);
    chosen.target->choose(index);
    // Back at the first group, measured after the choice (it may change the lists); its
    // caption is not given, so nothing is said over the phrase chosen.
    show(true, false);
    restartTimer();
}

void SwitchScanner::refreshHighlight() {
    if (isOn()) show(false, false);
}

void SwitchScanner::show(bool announce, bool withCaption) {
    clearHighlights();
    const std::vector<Group> all = groups();
    if (all.empty()) {
        if (announce) emit highlighted(-1, -1, QString());
        return;
    }
    // The lists may have shrunk since the last step. Groups are never empty, so the upper limit
    // for item below is at least 0.
    group = std::clamp(group, 0, int(all.size()) - 1);
    const Group& shown = all[size_t(group)];
    if (level == Level::Items) {
        item = std::clamp(item, 0, shown.count - 1);
        shown.target->highlight(shown.first + item, 1, true);
        if (announce) emit highlighted(group, item, shown.target->caption(shown.first + item));
    } else {
        shown.target->highlight(shown.first, shown.count, false);
        if (announce)
            emit highlighted(group, -1,
                             withCaption ? shown.target->caption(shown.first) : QString());
    }
}

void SwitchScanner::clearHighlights() {
    for (const auto& target : targets) target->clearHighlight();
}

void SwitchScanner::restartTimer() {
    // Starting a running timer begins its interval again, so a new highlight gets its full time.
    // In Step mode only the move key advances.
    if (isOn() && scanMode == Mode::Automatic)
        timer->start();
    else
        timer->stop();
}

// Works with scanning off too, as it installs the filter itself; the filter goes again after the
// capture unless scanning needs it.
void SwitchScanner::captureNextKey() {
    capturing = true;
    setFilter(true);
}

void SwitchScanner::setFilter(bool on) {
    if (on == filtering) return;
    filtering = on;
    // On the application: a key goes to the widget with the focus, whichever it is.
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool SwitchScanner::isChooseKey(int key) const {
    // An assigned key replaces the defaults altogether, so Enter no longer chooses once another
    // key is set.
    if (assignedKey) return key == assignedKey;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
    return scanMode == Mode::Automatic && key == Qt::Key_Space;
}

bool SwitchScanner::isMoveKey(int key) const {
    if (scanMode != Mode::Step) return false;
    // Space moves, unless it was made the choose key: then Enter moves.
    if (assignedKey == Qt::Key_Space) return key == Qt::Key_Return || key == Qt::Key_Enter;
    return key == Qt::Key_Space;
}

bool SwitchScanner::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    // Only the keys sent to this window: a dialog or a menu keeps its own.
    const auto* widget = qobject_cast<const QWidget*>(watched);
    const auto* surface = qobject_cast<const QWindow*>(watched);
    if (!(widget && widget->window() == window) && !(surface && surface == window->windowHandle()))
        return false;
    // Qt sends a key to the native window first and then to the focused widget. Returning true at
    // the first stops the second, so one press acts once.
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    const int key = keyEvent->key();
    if (capturing) {
        const bool modifierAlone = key == Qt::Key_Shift || key == Qt::Key_Control ||
                                   key == Qt::Key_Alt || key == Qt::Key_Meta ||
                                   key == Qt::Key_AltGr || key == 0 || key == Qt::Key_unknown;
        if (modifierAlone) return false;
        // Accepting this keeps a shortcut from taking the key, so it arrives as the KeyPress that
        // is captured below.
        if (type == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (type == QEvent::KeyPress) {
            capturing = false;
            setFilter(isOn());
            // guarded: whatever the handlers raise must not leave the event filter.
            guarded([this, key] {
                // Escape cancels: the key assigned before is kept and reported again.
                if (key == Qt::Key_Escape) {
                    emit keyAssigned(assignedKey);
                    return;
                }
                assignedKey = key;
                emit keyAssigned(key);
            })();
        }
        // A release is swallowed too but does not end the capture, for instance that of the key
        // which started it.
        return true;
    }
    if (!isOn() || (!isChooseKey(key) && !isMoveKey(key))) return false;
    // The keypad modifier is let through, so the keypad's Enter works as a switch.
    if (keyEvent->modifiers() & ~(Qt::KeypadModifier)) return false;  // Ctrl+Enter stays its own
    if (type == QEvent::ShortcutOverride) {
        // Accepted, so no shortcut takes the switch's key before it arrives here.
        event->accept();
        return true;
    }
    // A key held down acts once; its repeats are swallowed without moving or choosing.
    if (type == QEvent::KeyPress && !keyEvent->isAutoRepeat()) {
        if (isChooseKey(key))
            guarded(this, &SwitchScanner::choose)();
        else
            guarded(this, &SwitchScanner::move)();
    }
    return true;  // the release too, so no button clicks on it
}

QString SwitchScanner::keyName(int key) {
    return QKeySequence(key).toString(QKeySequence::NativeText);
}
