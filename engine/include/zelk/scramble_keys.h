#pragma once
// The two key pairs of the text scrambler. They are installation settings, read from the
// environment; without a setting the built-in default serves. A file or password scrambled
// with one pair can only be read with the same pair.
//   workspace files:               TARNWICK_WORKSPACE_DIGIT_KEY, TARNWICK_WORKSPACE_TEXT_KEY
//   user passwords, saved log-on:  TARNWICK_USERSTORE_DIGIT_KEY, TARNWICK_USERSTORE_TEXT_KEY

#include <string>

namespace zelk {

struct ScrambleKeys {
    std::string digitKey;  // decimal digits
    std::string textKey;   // letters and digits
};

ScrambleKeys WorkspaceScrambleKeys();
ScrambleKeys UserStoreScrambleKeys();

}  // namespace zelk
