#pragma once
// Packing of Boolean arrays (indexed from 0) into 32-bit words, bit k for element k.

#include <cstdint>
#include <vector>

namespace zelk {

class MessageSink;

// Element from + k sets bit k (k from 0 to 31; bit 31 is the sign bit) when True.
std::int32_t PackFlags32(const std::vector<bool>& flags, std::int16_t from, std::int16_t to);

// Elements 0 to 31 into low, 32 to 63 into high. More than 64 elements: the message box
// "In Pack logical: Too many conditions" on the sink, and both words stay 0.
void PackFlags(const std::vector<bool>& flags, std::int32_t& low, std::int32_t& high, const MessageSink& messages);

}  // namespace zelk
