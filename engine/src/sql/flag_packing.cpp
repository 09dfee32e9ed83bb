/*
 * Turns Boolean arrays into bit masks, PackFlags splitting up to 64 elements over two calls of
 * PackFlags32.
 */
#include "sql/flag_packing.h"

#include "base/message_sink.h"

namespace zelk {

std::int32_t PackFlags32(const std::vector<bool>& flags, std::int16_t from, std::int16_t to) {
    std::uint32_t word = 0;
    // Positions outside the array leave their bit 0, and the limit of 32 keeps the shift within
    // the word.
    for (int index = from; index <= to && index - from < 32; ++index)
        if (index >= 0 && static_cast<std::size_t>(index) < flags.size() && flags[static_cast<std::size_t>(index)])
            word |= 1u << (index - from);
    return static_cast<std::int32_t>(word);
}

void PackFlags(const std::vector<bool>& flags, std::int32_t& low, std::int32_t& high, const MessageSink& messages) {
    low = 0;
    high = 0;
    const int upper = static_cast<int>(flags.size()) - 1;
    if (upper >= 64) {
        messages.Show("In Pack logical: Too many conditions");
        return;
    }
    // An empty array gives upper -1, so the loop makes no pass and low stays 0.
    if (upper < 32) {
        low = PackFlags32(flags, 0, static_cast<std::int16_t>(upper));
        return;
    }
    low = PackFlags32(flags, 0, 31);
    high = PackFlags32(flags, 32, static_cast<std::int16_t>(upper));
}

}  // namespace zelk
