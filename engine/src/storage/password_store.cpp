/*
 * Keeps alias passwords in the desktop's secret storage through libsecret. An entry is filed under
 * workspace, alias, source, server and user, and a lookup gives all five again, so a password is
 * found only while each of them is unchanged. Callers therefore need the same WorkspaceSecretKey
 * and BindingOf results for storing and for looking up. Any change to how those texts are built
 * leaves existing entries unfound.
 */
#include "storage/password_store.h"

#include "zelk/blank_trimming.h"

#include "odbc/data_sources.h"

#include <libsecret/secret.h>

#include <filesystem>
#include <memory>

namespace zelk {
namespace {

// The schema name takes part in matching, since no flag turns that off, so renaming it or an
// attribute cuts off the stored entries. The entry with the null name ends the attribute list.
const SecretSchema& aliasPasswordSchema() {
    static const SecretSchema schema = {"org.tarnwick.AliasPassword",
                                        SECRET_SCHEMA_NONE,
                                        {{"workspace", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"alias", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"source", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"server", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return schema;
}

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
// secret_password_free clears the memory before releasing it, which a plain free would not do.
struct PasswordFree {
    void operator()(gchar* password) const { secret_password_free(password); }
};

// The first of the keys that the data source's section of odbc.ini holds.
std::string firstProfileValue(const std::string& dsn, std::initializer_list<const char*> keys) {
    // The order of keys is the order of preference; a key whose value is blank counts as absent.
    for (const char* key : keys) {
        std::string value = TrimBlankChars(odbc::profileString(dsn, key, "odbc.ini"));
        if (!value.empty()) return value;
    }
    return {};
}

}  // namespace

// Resolves links and relative parts so that different spellings of one path give the same key. The
// weak form also accepts a path whose last parts do not exist yet; if resolving fails, the result
// is empty and the name is used as given.
std::string WorkspaceSecretKey(const std::string& workspaceFile) {
    std::error_code ignored;
    const auto full = std::filesystem::weakly_canonical(std::filesystem::absolute(workspaceFile), ignored);
    return full.empty() ? workspaceFile : full.string();
}

// The "file:" and "dsn:" prefixes keep the two kinds of source apart. Without a data source name,
// server stays empty.
PasswordBinding BindingOf(const std::string& dsn, const std::string& database, const std::string& user) {
    PasswordBinding binding;
    const std::string source = TrimBlankChars(dsn);
    binding.user = TrimBlankChars(user);
    if (source.empty()) {
        binding.source = "file:" + TrimBlankChars(database);
        return binding;
    }
    binding.source = "dsn:" + source + ";database:" + TrimBlankChars(database);
    // the drivers name the host differently: psqlODBC Servername, MariaDB Server, others Host
    binding.server = firstProfileValue(source, {"Servername", "Server", "Host"}) + ":" +
                     firstProfileValue(source, {"Port"}) + "/" + firstProfileValue(source, {"Database"});
    return binding;
}

// Storing again with the same attributes replaces the password, whereas a changed binding adds a
// separate entry. The label is only for display and plays no part in lookups.
bool StoreAliasPassword(const std::string& workspaceKey, const std::string& alias, const PasswordBinding& binding,
                        const std::string& password) {
    const std::string label = "Tarnwick password of alias " + alias + " (" + workspaceKey + ")";
    GError* raw = nullptr;
    // The attributes are passed as name and value pairs, and the final nullptr must stay because
    // it ends the variable argument list.
    const gboolean stored = secret_password_store_sync(
        &aliasPasswordSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), password.c_str(), nullptr, &raw, "workspace",
        workspaceKey.c_str(), "alias", alias.c_str(), "source", binding.source.c_str(), "server",
        binding.server.c_str(), "user", binding.user.c_str(), nullptr);
    // Takes ownership only after the call, because the call is what sets raw.
    const std::unique_ptr<GError, ErrorFree> error(raw);
    return stored && !error;
}

// An absent entry and a failed lookup both give nullopt, so callers cannot tell them apart. The
// returned string is a copy; libsecret's own buffer is released on return.
std::optional<std::string> LookUpAliasPassword(const std::string& workspaceKey, const std::string& alias,
                                               const PasswordBinding& binding) {
    GError* raw = nullptr;
    const std::unique_ptr<gchar, PasswordFree> password(secret_password_lookup_sync(
        &aliasPasswordSchema(), nullptr, &raw, "workspace", workspaceKey.c_str(), "alias", alias.c_str(), "source",
        binding.source.c_str(), "server", binding.server.c_str(), "user", binding.user.c_str(), nullptr));
    const std::unique_ptr<GError, ErrorFree> error(raw);
    if (!password || error) return std::nullopt;
    return std::string(password.get());
}

// Gives only workspace and alias, so entries match whatever their source, server or user,
// including those left from earlier bindings.
void ForgetAliasPassword(const std::string& workspaceKey, const std::string& alias) {
    GError* raw = nullptr;
    secret_password_clear_sync(&aliasPasswordSchema(), nullptr, &raw, "workspace", workspaceKey.c_str(), "alias",
                               alias.c_str(), nullptr);
    const std::unique_ptr<GError, ErrorFree> error(raw);  // no store: nothing is kept to forget
}

}  // namespace zelk
