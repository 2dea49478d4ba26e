#pragma once

#include <exception>
#include <functional>
#include <utility>

// The one path errors take to the user. Qt does not allow an exception to leave a slot or an
// event handler, so every handler the program connects is wrapped by guarded(): whatever it
// raises is handed to the application's one handler (which shows it), and the handler ends
// there. A failure on another thread travels to the GUI thread as a queued call, and is raised
// there inside a guarded call, so it takes the same path.

/// What the application does with an error raised by a handler: the application object sets
/// its HandleException here. Until it does, errors are written to the log.
using ExceptionHandler = std::function<void(const std::exception& error)>;
void setExceptionHandler(ExceptionHandler handler);

/// Inside a catch block: hands the exception being handled to the handler. Never throws.
void handleCurrentException() noexcept;

/// Inside a catch block on any thread: hands the exception being handled to the handler on the
/// application's thread, as a queued call (at once when already there; logged when there is no
/// application). For the program's own threads, whose work has no caller to throw to. Never
/// throws.
void reportCurrentExceptionToApplication() noexcept;

/// A callable taking no arguments, wrapped so that nothing it raises unwinds into Qt.
template <class Work>
auto guarded(Work work) {
    return [work = std::move(work)]() mutable noexcept {
        try {
            work();
        } catch (...) {
            handleCurrentException();
        }
    };
}

/// A member function of receiver as a guarded handler, taking the method's own arguments.
template <class Receiver, class Result, class... Args>
auto guarded(Receiver* receiver, Result (Receiver::*method)(Args...)) {
    return [receiver, method](Args... args) noexcept {
        try {
            (receiver->*method)(args...);
        } catch (...) {
            handleCurrentException();
        }
    };
}
