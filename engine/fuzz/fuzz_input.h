#pragma once
// Splits a fuzzer's input into a choice byte and a text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct FuzzInput {
    std::uint8_t choice = 0;
    std::string text;
};

inline FuzzInput fuzzInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input;
    if (size == 0) return input;
    input.choice = data[0];
    input.text.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    return input;
}

template <std::size_t N>
std::string_view pick(const std::string_view (&words)[N], std::uint8_t choice) {
    return words[choice % N];
}
