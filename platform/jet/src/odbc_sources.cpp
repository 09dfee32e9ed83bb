/*
 * Keeps connection strings in the source registry under integer numbers until they are forgotten.
 */
#include "jet/odbc_sources.h"

#include "source_registry.h"

namespace jet {

int keepOdbcSource(std::string connectString) { return SourceRegistry::add(std::move(connectString)); }

void forgetOdbcSource(int source) noexcept { SourceRegistry::remove(source); }

}  // namespace jet
