/*
 * Keeps one click number per list entry and checks every indexed read or write against the current
 * number of slots.
 */
#include "jobs/click_order.h"

#include "common/framework/shared_procedures.h"

#include <algorithm>

namespace tarnwick {

void MyList::clear() {
    std::fill(order_.begin(), order_.end(), 0);
    lastIndex = 0;
}

std::int32_t MyList::order(std::size_t index) const {
    checkIndex(index);
    return order_[index];
}

void MyList::setOrder(std::size_t index, std::int32_t number) {
    checkIndex(index);
    order_[index] = number;
}

void MyList::checkIndex(std::size_t index) const {
    // a list box holds a table's columns: far fewer than 32767
    constexpr std::size_t kMost = 32767;
    // Capping before narrowing keeps a huge index from wrapping to a small one: it becomes 32767,
    // above the highest possible bound, 32766.
    CheckArrayBounds(static_cast<std::int16_t>(std::min(index, kMost)),
                     static_cast<std::int16_t>(std::min(order_.size(), kMost)) - 1, 0);
}

}  // namespace tarnwick
