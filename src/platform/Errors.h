#pragma once

#include <QString>
#include <exception>

// The program's error types. Handlers raise them; the application's one boundary
// (ParlevoApplication::notify) catches and shows them, so none crosses an event loop.

/// Base of every error the program raises: one user-facing message.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : Message(std::move(message)), utf8(Message.toUtf8()) {}
    const char* what() const noexcept override { return utf8.constData(); }

    QString Message;

private:
    QByteArray utf8;
};

/// A call on a voice object or other component failed; carries the object's own text.
class EOleException : public Exception {
    using Exception::Exception;
};

/// A component could not be created or reached (no engine, no sound server).
class EOleSysError : public Exception {
    using Exception::Exception;
};

/// An internal consistency check failed.
class EAssertionFailed : public Exception {
    using Exception::Exception;
};

/// Reading or writing a file failed; the message names the path and the system's reason.
class EInOutError : public Exception {
    using Exception::Exception;
};

/// A file could not be opened: "Cannot open file "<path>". <reason>".
class EFOpenError : public EInOutError {
    using EInOutError::EInOutError;
};

/// A file could not be created, or opened to be written: "Cannot create file "<path>".
/// <reason>".
class EFCreateError : public EInOutError {
    using EInOutError::EInOutError;
};

/// Writing a file failed part-way (a full disk, an I/O error): "Cannot write file "<path>".
/// <reason>".
class EWriteError : public EInOutError {
    using EInOutError::EInOutError;
};

/// A handler was called by an object of the wrong kind.
class EInvalidCast : public Exception {
    using Exception::Exception;
};
