#pragma once
// What a connection's driver tells about itself: the named properties of GetDbProperty, the
// keyword list and the information lines of DbInfor.

#include <sql.h>

#include <optional>
#include <string>
#include <string_view>

namespace vumo {

class DbConnection;

// A text answer of SQLGetInfo, whole. Checked: a driver error raises VumoError -5.
std::string infoText(DbConnection& connection, SQLUSMALLINT infoType);

bool equalsYes(std::string_view text);

// The property of that name (compared without regard to case), or none for an unknown name.
// A driver error raises VumoError -5.
std::optional<std::string> infoByName(DbConnection& connection, std::string_view name);

// The driver's comma-separated list of its own keywords. Checked.
std::string driverKeywords(DbConnection& connection);

// The information lines "NAME:value\n" of DbInfor, as many whole lines as fit in size bytes
// with the terminator. Driver calls are not checked: a value the driver does not give is empty.
std::string driverInfoText(DbConnection& connection, int64_t size);

}  // namespace vumo
