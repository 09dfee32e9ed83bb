#pragma once
// A desktop of the test's own: XDG folders in a fresh folder, where one application is the
// default for text/plain and no other file type has an application. The file types
// themselves come from the system's mime.types. The environment is put back when the object
// goes.

#include <map>
#include <optional>
#include <string>

namespace tarnwick::testing {

class PrivateDesktop {
public:
    PrivateDesktop();
    ~PrivateDesktop();
    PrivateDesktop(const PrivateDesktop&) = delete;
    PrivateDesktop& operator=(const PrivateDesktop&) = delete;

    const std::string& folder() const { return folder_; }
    void setEnv(const std::string& name, const std::string& value);

private:
    std::string folder_;
    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace tarnwick::testing
