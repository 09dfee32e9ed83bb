#include "sync/synchronisation.h"

#include "facade/not_built_yet.h"

namespace zelk {

void Synchronisation::TransferData(const std::string&, const std::string&, std::int32_t&, std::int32_t&,
                                   std::int32_t&, std::int32_t&) {
    RaiseNotBuiltYet("TransferData");
}

void Synchronisation::RelocateData(const std::string&, const std::string&, std::int32_t&, std::int32_t&,
                                   std::int32_t&) {
    RaiseNotBuiltYet("RelocateData");
}

std::shared_ptr<automation::Collection> Synchronisation::CompareData(const std::string&, const std::string&) {
    RaiseNotBuiltYet("CompareData");
}

std::int16_t Synchronisation::ClearData(const std::string&, const std::string&, std::int32_t&) {
    RaiseNotBuiltYet("ClearData");
}

void Synchronisation::TestNewRoutine() { RaiseNotBuiltYet("TestNewRoutine"); }

}  // namespace zelk
