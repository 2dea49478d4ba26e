#pragma once

#include <malloc.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <thread>
#include <vector>

// Small helpers shared by the benchmark programs.

/// Monotonic clock in milliseconds; the same clock in every process on the machine.
inline double monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

/// Resident memory of this process in bytes.
inline qint64 residentBytes() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return qint64(resident) * sysconf(_SC_PAGESIZE);
}

/// Resident memory of this process in MiB.
inline double residentMiB() {
    return double(residentBytes()) / (1024.0 * 1024.0);
}

/// Writes a benchmark's input file; a benchmark without its input cannot go on.
inline void writeWholeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("Cannot write %s", qPrintable(path));
}

inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

/// The value at share (0 … 1) of values sorted, nearest rank: 0.99 is the 99th percentile.
inline double percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

/// Runs the event loop until condition holds or timeoutMs has passed.
inline void waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

/// Prints a benchmark's figures: one line of JSON with --json, otherwise a key and value a line.
inline void printFigures(const QJsonObject& figures, bool json) {
    if (json) {
        std::printf("%s\n", QJsonDocument(figures).toJson(QJsonDocument::Compact).constData());
        return;
    }
    for (auto it = figures.begin(); it != figures.end(); ++it)
        std::printf("%-30s %12.3f\n", qPrintable(it.key()), it.value().toDouble());
}
