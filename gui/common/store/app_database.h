#pragma once
// The application database as the windowless parts of the program see it: its connection and
// the place where its statements run. The program runs them on the engine thread under the
// progress window of the window that asked (ProgramAppDatabase, app_db_statements.h); a test or
// a tool without windows runs them where it stands (DirectAppDatabase).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace ado {
class Connection;
}

namespace tarnwick {

class AppDatabase {
public:
    virtual ~AppDatabase() = default;

    // The connection its statements run on; raises when there is none.
    virtual std::shared_ptr<ado::Connection> connection() = 0;
    // Runs work where the statements run, described by the caption; what work raises is raised.
    virtual void run(const std::string& caption, const std::function<void()>& work) = 0;

    // run for work with a result.
    template <class Work>
    auto call(const std::string& caption, Work&& work) -> std::invoke_result_t<Work&> {
        using Result = std::invoke_result_t<Work&>;
        if constexpr (std::is_void_v<Result>) {
            run(caption, work);
        } else {
            std::optional<Result> result;
            run(caption, [&] { result.emplace(work()); });
            return std::move(*result);
        }
    }
};

// Statements run on the caller's thread.
class DirectAppDatabase final : public AppDatabase {
public:
    explicit DirectAppDatabase(std::shared_ptr<ado::Connection> connection) : connection_(std::move(connection)) {}

    std::shared_ptr<ado::Connection> connection() override;
    void run(const std::string& caption, const std::function<void()>& work) override;

private:
    std::shared_ptr<ado::Connection> connection_;
};

}  // namespace tarnwick
