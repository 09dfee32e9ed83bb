/*
 * Scrambles text byte by byte and restores it, keeping its length. Each byte is rotated by a digit
 * of one key, then XORed with a byte of the other; both keys repeat along the text. Restoring
 * undoes the two steps in the opposite order, with the same keys.
 */
#include "zelk/text_scrambler.h"

namespace zelk {
namespace {

std::uint8_t code(char c) { return static_cast<std::uint8_t>(c); }

// The digit's value: its code minus the code of "0", and 0 when that is negative.
std::int16_t digitValue(char digit) {
    int value = code(digit) - code('0');
    return static_cast<std::int16_t>(value < 0 ? 0 : value);
}

template <typename Rotate>
std::string rotateEach(const std::string& text, const std::string& digitKey, Rotate rotate) {
    // An empty key leaves the text unchanged and keeps the modulo below from dividing by zero.
    if (digitKey.empty()) return text;
    std::string result = text;
    // With the key "47", bytes 0, 1 and 2 turn by 4, 7 and 4 bits.
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = rotate(result[i], digitValue(digitKey[i % digitKey.size()]));
    return result;
}

}  // namespace

char RotateCharRight(char c, std::int16_t count) {
    // Counts wrap at 8, so the digit 9 turns by 1: 0x41 becomes 0xA0. With a shift of 0, the mask
    // drops the part moved up by 8.
    const unsigned shift = static_cast<unsigned>(count) % 8u;
    const unsigned value = code(c);
    return static_cast<char>(((value >> shift) | (value << (8u - shift))) & 0xFFu);
}

char RotateCharLeft(char c, std::int16_t count) {
    const unsigned shift = static_cast<unsigned>(count) % 8u;
    const unsigned value = code(c);
    return static_cast<char>(((value << shift) | (value >> (8u - shift))) & 0xFFu);
}

std::string RotateByDigitKey(const std::string& text, const std::string& digitKey) {
    return rotateEach(text, digitKey, RotateCharRight);
}

std::string UnrotateByDigitKey(const std::string& text, const std::string& digitKey) {
    return rotateEach(text, digitKey, RotateCharLeft);
}

std::string XorWithTextKey(const std::string& text, const std::string& textKey) {
    if (textKey.empty()) return text;
    std::string result = text;
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = static_cast<char>(code(result[i]) ^ code(textKey[i % textKey.size()]));
    return result;
}

std::string ScrambleText(const std::string& text, const std::string& digitKey, const std::string& textKey) {
    return XorWithTextKey(RotateByDigitKey(text, digitKey), textKey);
}

std::string UnscrambleText(const std::string& text, const std::string& digitKey, const std::string& textKey) {
    // The XOR was applied last, so it comes off first.
    return UnrotateByDigitKey(XorWithTextKey(text, textKey), digitKey);
}

}  // namespace zelk
