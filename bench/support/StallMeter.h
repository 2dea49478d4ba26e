#pragma once

#include <QObject>
#include <QTimer>
#include <algorithm>

#include "support/BenchUtil.h"

/// Longest gap between two turns of the event loop while it runs: how long the window could
/// not answer a key.
class StallMeter : public QObject {
public:
    StallMeter() {
        connect(&timer, &QTimer::timeout, this, [this] {
            const double now = monotonicMs();
            if (last > 0) longest = std::max(longest, now - last);
            last = now;
        });
        timer.start(0);
    }
    double longest = 0;

private:
    QTimer timer;
    double last = 0;
};
