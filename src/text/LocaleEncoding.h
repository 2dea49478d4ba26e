#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

/// The narrow encoding of the user's locale (LC_CTYPE), in which phrase files and unmarked text
/// files are kept. Each call builds its own converter, so one value may be used from any thread.
class LocaleEncoding {
public:
    /// The encoding of the process's locale now. The C/POSIX locale counts as UTF-8: on a desktop
    /// it means "nothing configured", and plain ASCII would turn every accent into '?'.
    static LocaleEncoding current();
    /// A named encoding ("UTF-8", "ISO-8859-5" ...); an unknown name falls back to UTF-8.
    explicit LocaleEncoding(QByteArray name);

    QByteArray name() const { return encodingName; }

    /// The text of bytes, or nothing when they are not valid in this encoding. A U+FEFF is a
    /// character wherever it stands, at the start too (these bytes carry no mark).
    /// Encoding the text gives the same text back when decoded again; it gives the same bytes
    /// back in UTF-8 and in the single-byte encodings, but not always in Shift_JIS, Big5 and
    /// the like, where several byte sequences stand for one character and encoding writes one
    /// of them.
    std::optional<QString> decode(QByteArrayView bytes) const;
    /// Appends text to out; a character the encoding cannot hold becomes '?', and so does a
    /// lone surrogate (half a character, which neither UTF-8 nor a narrow encoding can hold),
    /// wherever it stands. With crLfLineBreaks, each '\n' is written as CR LF. Returns false
    /// when a '?' was put in.
    bool appendEncoded(QByteArray& out, QStringView text, bool crLfLineBreaks = false) const;

private:
    QByteArray encodingName;
    bool utf8 = true;
};
