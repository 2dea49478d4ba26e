#pragma once

#include "engine/SpeechRuntime.h"

/// The speech runtime a test program runs on: made on first use, shut down at exit.
inline SpeechRuntime& testSpeechRuntime() {
    static SpeechRuntime runtime;
    return runtime;
}
