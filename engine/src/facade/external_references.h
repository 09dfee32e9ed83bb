#pragma once
// The connect strings of the ODBC aliases that an engine object's statements reach through
// external references, kept in the process under a number for as long as the alias is
// registered: the reference names the number, so that no password is ever part of a
// statement's text, a message or a log.

#include <map>
#include <string>

namespace zelk {

class ExternalSourceKeys {
public:
    ExternalSourceKeys() = default;
    ~ExternalSourceKeys();
    ExternalSourceKeys(const ExternalSourceKeys&) = delete;
    ExternalSourceKeys& operator=(const ExternalSourceKeys&) = delete;

    // The number under which the alias's connect string is kept (kept anew when it changed).
    int SourceFor(const std::string& aliasKey, const std::string& connectString);
    void Forget(const std::string& aliasKey) noexcept;

private:
    struct Kept {
        int source;
        std::string connectString;
    };
    std::map<std::string, Kept> kept_;
};

}  // namespace zelk
