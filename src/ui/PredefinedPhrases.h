#pragma once

#include <array>

/// One button of the predefined phrase board: its name and its caption, which is also the
/// phrase it speaks. The caption is the English source text; the board shows (and speaks) its
/// translation, QCoreApplication::translate("PredefinedPhrases", caption).
struct PredefinedPhrase {
    const char* name;
    const char* caption;
};

/// The board from top to bottom.
extern const std::array<PredefinedPhrase, 65> PredefinedPhrases;
