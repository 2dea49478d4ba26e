// The libFuzzer entry point, built once per harness: PARLEVO_FUZZ_CHECK names the check of
// FuzzChecks.h it runs (the CMakeLists sets it). A broken promise is printed and aborts, so
// libFuzzer keeps the input as a crash.
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "FuzzChecks.h"

namespace {

// Files go to memory where it can (/dev/shm): a file per input costs more than the checks.
const QString& folder() {
    static QTemporaryDir* dir = [] {
        const QString shm = QStringLiteral("/dev/shm");
        auto* made = QDir(shm).exists()
                         ? new QTemporaryDir(shm + QStringLiteral("/parlevo-fuzz-XXXXXX"))
                         : new QTemporaryDir();
        if (!made->isValid()) std::abort();
        return made;
    }();
    static const QString path = dir->path();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString broken = FuzzChecks::PARLEVO_FUZZ_CHECK(
        QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)), folder());
    if (!broken.isEmpty()) {
        std::fprintf(stderr, "PROMISE BROKEN: %s\n", broken.toLocal8Bit().constData());
        std::abort();
    }
    return 0;
}
