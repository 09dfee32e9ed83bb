#pragma once
// The row path of a transfer: one row at a time, long values streamed from the source to the
// destination in chunks.

#include <cstdint>

#include "transfer_request.h"

namespace vumo {

// The source rows processed, written or not.
int32_t rowTransfer(const TransferRequest& request);

}  // namespace vumo
