#pragma once
// The array path of a transfer: the source fetches row sets of up to 500 rows into column
// buffers, and the destination writes each row set through those same buffers bound as
// parameter arrays. A source result with a long column goes the row path instead.

#include <cstdint>

#include "transfer_request.h"

namespace vumo {

// The rows the destination reported as affected.
int32_t arrayTransfer(const TransferRequest& request);

}  // namespace vumo
