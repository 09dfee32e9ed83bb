#pragma once
// The Errors collection of a connection: every diagnostic record that the provider gave for
// the last operation that failed, in the provider's order.

#include "automation/engine_error.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ado {

struct Error {
    std::int32_t number = 0;
    std::string source;
    std::string description;
    std::string sqlState;
    std::int32_t nativeError = 0;
};

class Errors {
public:
    std::size_t count() const { return records_.size(); }
    // 0-based, as ADO's Errors(i); raises adErrItemNotFound when out of range.
    const Error& item(std::size_t index) const;
    void clear() { records_.clear(); }
    void assign(std::vector<Error> records) { records_ = std::move(records); }
    auto begin() const { return records_.begin(); }
    auto end() const { return records_.end(); }

private:
    std::vector<Error> records_;
};

// A failure of a provider: the first record's number, source and description, with every
// record kept. Connections copy the records into their Errors collection.
class ProviderError : public automation::EngineError {
public:
    explicit ProviderError(std::vector<Error> records);
    const std::vector<Error>& records() const noexcept { return records_; }

private:
    std::vector<Error> records_;
};

// The number with which providers report a failure of the data source (E_FAIL).
inline constexpr std::int32_t kProviderFailure = static_cast<std::int32_t>(0x80004005u);
// ADO's "Provider cannot be found. It may not be properly installed." (3706).
inline constexpr std::int32_t adErrProviderNotFound = static_cast<std::int32_t>(0x800A0E7Au);

inline constexpr const char* kConnectionSource = "ADODB.Connection";
inline constexpr const char* kOdbcProviderSource = "Microsoft OLE DB Provider for ODBC Drivers";
inline constexpr const char* kDesktopProviderSource = "Desktop Database Provider";

// Raises a ProviderError with one record.
[[noreturn]] void raiseProviderError(std::int32_t number, const std::string& source, const std::string& description,
                                     const std::string& sqlState = {}, std::int32_t nativeError = 0);

}  // namespace ado
