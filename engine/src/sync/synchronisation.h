#pragma once
// Transfer, relocation, comparison and deletion of rows between a source and a target table
// definition, by key. The classification tables an operation leaves live as long as this
// object, which goes with its engine object.

#include <cstdint>
#include <memory>
#include <string>

namespace automation {
class Collection;
}

namespace zelk {

class Tarnwick;

class Synchronisation {
public:
    explicit Synchronisation(Tarnwick& engine) : engine_(engine) {}

    void TransferData(const std::string& Source, const std::string& target, std::int32_t& TaskType,
                      std::int32_t& rowsUpdated, std::int32_t& rowsInserted, std::int32_t& rowsDeleted);
    void RelocateData(const std::string& Source, const std::string& target, std::int32_t& rowsUpdated,
                      std::int32_t& rowsInserted, std::int32_t& rowsDeleted);
    std::shared_ptr<automation::Collection> CompareData(const std::string& Source, const std::string& target);
    std::int16_t ClearData(const std::string& Source, const std::string& target, std::int32_t& TaskType);
    void TestNewRoutine();

private:
    [[maybe_unused]] Tarnwick& engine_;
};

}  // namespace zelk
