#pragma once
// Helpers of the tests of the library's file exports: whole files in and out, and the
// message GetLastErrorMsg renders for a code.

#include <cstdint>
#include <fstream>
#include <string>

#include "test_services.h"
#include "vumo/vumo.h"

namespace vumo::testing {

// Read by one call: the files reach 50 MB, too many for a character at a time.
inline std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in.tellg();
    if (!in || size < 0) return {};
    std::string bytes(static_cast<size_t>(size), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

inline void writeWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The library's text for a code other than -5.
inline std::string renderedMessage(int32_t code) {
    char text[1024];
    char* buffer = text;
    GetLastErrorMsg(-1, -1, code, &buffer, sizeof text);
    return text;
}

// A fresh folder of the test's own.
inline std::string freshFolder() { return tarnwick::testing::makeTempFolder("vumo-files-"); }

}  // namespace vumo::testing
