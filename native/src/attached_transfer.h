#pragma once
// From a SQLite file into a SQLite file: a connection of SQLite's own opens the source file,
// attaches the destination file, and moves the rows by one INSERT ... SELECT inside SQLite, in
// one transaction. The road serves only where nothing asks to see the rows one by one (no
// ok-record file is open) and both connections are in autocommit mode (no transaction of the
// caller's holds rows that this connection would not see, or would have to join). When SQLite
// refuses the statement (a bad row among them), nothing is written and the transfer goes by
// the other roads, which find and list the bad rows.

#include <cstdint>
#include <optional>

#include "transfer_request.h"

namespace vumo {

// The rows written, with the caller's counters, the record files' heads and the progress done;
// none when the road does not serve or SQLite refused (nothing written then). counted: the
// source rows counted beforehand, if they were.
std::optional<int32_t> attachedTransfer(const TransferRequest& request, std::optional<int32_t> counted);

}  // namespace vumo
