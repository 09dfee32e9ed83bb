#include "storage/password_store.h"

#include <libsecret/secret.h>

#include <filesystem>
#include <memory>

namespace zelk {
namespace {

const SecretSchema& aliasPasswordSchema() {
    static const SecretSchema schema = {"org.tarnwick.AliasPassword",
                                        SECRET_SCHEMA_NONE,
                                        {{"workspace", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"alias", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return schema;
}

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct PasswordFree {
    void operator()(gchar* password) const { secret_password_free(password); }
};

}  // namespace

std::string WorkspaceSecretKey(const std::string& workspaceFile) {
    std::error_code ignored;
    const auto full = std::filesystem::weakly_canonical(std::filesystem::absolute(workspaceFile), ignored);
    return full.empty() ? workspaceFile : full.string();
}

bool StoreAliasPassword(const std::string& workspaceKey, const std::string& alias, const std::string& password) {
    const std::string label = "Tarnwick password of alias " + alias + " (" + workspaceKey + ")";
    GError* raw = nullptr;
    const gboolean stored =
        secret_password_store_sync(&aliasPasswordSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), password.c_str(),
                                   nullptr, &raw, "workspace", workspaceKey.c_str(), "alias", alias.c_str(), nullptr);
    const std::unique_ptr<GError, ErrorFree> error(raw);
    return stored && !error;
}

std::optional<std::string> LookUpAliasPassword(const std::string& workspaceKey, const std::string& alias) {
    GError* raw = nullptr;
    const std::unique_ptr<gchar, PasswordFree> password(secret_password_lookup_sync(
        &aliasPasswordSchema(), nullptr, &raw, "workspace", workspaceKey.c_str(), "alias", alias.c_str(), nullptr));
    const std::unique_ptr<GError, ErrorFree> error(raw);
    if (!password || error) return std::nullopt;
    return std::string(password.get());
}

}  // namespace zelk
