#pragma once
// A stand-in for the providers that a test puts in place: given a connection string, it opens
// a provider of its own (a scripted data source), or answers null and leaves the string to the
// ODBC and desktop-database providers. Nothing but tests sets one.

#include "provider.h"

#include <functional>
#include <memory>
#include <string>

namespace ado {

using ProviderOpener = std::function<std::unique_ptr<Provider>(const std::string& connectionString)>;

// Puts the opener in place (an empty one leaves the usual providers alone) and returns the one
// it replaces.
ProviderOpener replaceProviderOpener(ProviderOpener opener);

// The opener's provider for the string; null without an opener or when it declines.
std::unique_ptr<Provider> openThroughOpener(const std::string& connectionString);

}  // namespace ado
