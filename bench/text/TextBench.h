#pragma once

// The small harness of the text benchmarks: a clock, resident memory, medians, and figures
// printed as text or, with --json, as one JSON object.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <utility>
#include <vector>

#include "support/BenchUtil.h"

namespace TextBench {

inline double nowMs() {
    return monotonicMs();
}

/// Resident memory of this process in bytes, after giving freed heap back to the system.
inline qint64 residentBytes() {
    malloc_trim(0);
    return ::residentBytes();
}

/// Median time of runs of work in ms; prepare runs untimed before each.
inline double medianMs(int runs, const std::function<void()>& work,
                       const std::function<void()>& prepare = {}) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        if (prepare) prepare();
        const double start = nowMs();
        work();
        times.push_back(nowMs() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

/// Median times of two pieces of work in ms, run by turns so both meet the same load of a
/// shared machine.
inline std::pair<double, double> medianMsByTurns(int runs, const std::function<void()>& first,
                                                 const std::function<void()>& second) {
    std::vector<double> firstTimes, secondTimes;
    for (int i = 0; i < runs; ++i) {
        double start = nowMs();
        first();
        firstTimes.push_back(nowMs() - start);
        start = nowMs();
        second();
        secondTimes.push_back(nowMs() - start);
    }
    std::sort(firstTimes.begin(), firstTimes.end());
    std::sort(secondTimes.begin(), secondTimes.end());
    return {firstTimes[runs / 2], secondTimes[runs / 2]};
}

inline double mib(qint64 bytes) {
    return double(bytes) / (1024.0 * 1024.0);
}

/// Collects figures in order and prints them.
class Report {
public:
    explicit Report(bool asJson) : json(asJson) {}
    void add(const char* key, double value, const char* unit, const QString& note = {}) {
        figures.insert(QLatin1String(key), value);
        if (!json) std::printf("%-34s %12.2f %-4s %s\n", key, value, unit, qPrintable(note));
    }
    void print() const {
        if (json)
            std::printf("%s\n", QJsonDocument(figures).toJson(QJsonDocument::Indented).constData());
    }

private:
    bool json;
    QJsonObject figures;
};

}  // namespace TextBench
