#pragma once
// The system's reversible text scrambler: every byte is rotated right by a digit of the
// digit key, then combined by exclusive or with a character of the text key; both keys
// cycle from their first character for every text. Texts are bytes (UTF-8 stays UTF-8
// through a round trip).

#include <cstdint>
#include <string>

namespace zelk {

char RotateCharRight(char c, std::int16_t count);
char RotateCharLeft(char c, std::int16_t count);
std::string RotateByDigitKey(const std::string& text, const std::string& digitKey);
std::string UnrotateByDigitKey(const std::string& text, const std::string& digitKey);
std::string XorWithTextKey(const std::string& text, const std::string& textKey);

std::string ScrambleText(const std::string& text, const std::string& digitKey, const std::string& textKey);
std::string UnscrambleText(const std::string& text, const std::string& digitKey, const std::string& textKey);

}  // namespace zelk
