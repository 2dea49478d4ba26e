#pragma once

// The promises of src/text and of the document readers that the fuzz harnesses check, stated once:
// the libFuzzer harnesses and the corpus replay test (tests/text/tst_fuzz_corpus.cpp) call the same
// functions.
#include <QByteArrayView>
#include <QString>

namespace FuzzChecks {

/// TextFileCodec. The first byte picks the encoding and what the rest is: file bytes to decode
/// and save back, or UTF-16 text to encode and read back. Files are written in folder, which
/// must exist. Returns what broke, or an empty string when every promise held.
QString checkTextFileCodec(QByteArrayView input, const QString& folder);

/// PhraseStore on a real file in folder: the first byte picks the locale's encoding and the
/// collation, the rest is the file. Returns what broke, or an empty string.
QString checkPhraseStore(QByteArrayView input, const QString& folder);

/// The history file's reader (HistoryFile): the input as the file's bytes. At most
/// SpokenHistory::MaxEntries entries, each at a valid UTC time with text that is not blank, that
/// come back the same from their own bytes and from a file written in folder (mode 0600).
/// Returns what broke, or an empty string.
QString checkHistoryFile(QByteArrayView input, const QString& folder);

/// PronunciationFile and PronunciationMatcher: the input read as a pronunciation file never
/// yields an entry with a problem, is written and read back to the same entries, and the
/// matcher made of them, applied to the input as text, gives ordered spans inside both texts,
/// with every "[[" of what it says inside a phoneme replacement. Returns what broke, or empty.
QString checkPronunciationFile(QByteArrayView input, const QString& folder);

/// PdfReader on the input as a file in folder: no crash, only EFOpenError escapes, and the
/// chapters of the pieces are in order, each at a line's start inside the text delivered.
/// Returns what broke, or an empty string.
QString checkPdfReader(QByteArrayView input, const QString& folder);

/// EpubReader on the input as a file (ZipDocumentChecks.cpp): only EFOpenError may leave it,
/// and each chapter lies inside the piece it came with, at a line's start, after the one
/// before. Returns what broke, or an empty string.
QString checkEpubReader(QByteArrayView input, const QString& folder);

/// OfficeReader on the input as a DOCX and as an ODT, with the promises of checkEpubReader.
QString checkOfficeReader(QByteArrayView input, const QString& folder);

/// The word prediction model file (PredictionModelCheck.cpp): read from a file, it never
/// crashes, gives at most one problem and five non-empty suggestions, and what it kept writes
/// back as a file that reads without a problem and writes the same again.
QString checkPredictionModel(QByteArrayView input, const QString& folder);

}  // namespace FuzzChecks
