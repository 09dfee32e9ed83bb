#pragma once
// The chosen-data transfer: a control statement picks the rows; for each control row the
// source statement runs with that row's values as its parameters, and its first row is
// written through the destination statement.

#include <cstdint>
#include <string>

#include "transfer_request.h"

namespace vumo {

struct RoadSettings;

struct ChosenTransferRequest {
    TransferRequest transfer;
    const std::string& controlStatement;
    DbConnection& control;
    const RoadSettings& roads;  // the roads the caller's thread allows
};

// The control rows for which a write was attempted.
int32_t chosenTransfer(const ChosenTransferRequest& request);

}  // namespace vumo
