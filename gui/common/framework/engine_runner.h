#pragma once
// The engine object as the windowless parts of the program see it: the place where its calls
// run. The program runs them one at a time on the engine thread under the progress window of
// the window that asked (ProgramEngineRunner, over EngineCall); a test or a tool without
// windows runs them where it stands (DirectEngineRunner). Either way a call ends with the
// work's own outcome, and the user's Cancel with the error that RaiseCancellation raises.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

class QWidget;

namespace automation {
class EngineError;
}
namespace zelk {
class ITarnwick;
}

namespace tarnwick {

class ProgramContext;

inline constexpr const char* kOperationCancelledText = "The operation was cancelled.";

// True for the error of a call that the user cancelled.
bool isCancellation(const automation::EngineError& error);
// Raises that error: work of several steps on the engine thread stops with it once
// ado::cancellationRequested() says that the user pressed Cancel.
[[noreturn]] void RaiseCancellation();

// The engine object; error 91 while there is none.
zelk::ITarnwick& RequireEngine(const std::shared_ptr<zelk::ITarnwick>& engine);

// Who shows a running call to the user: the call's own progress window with Cancel (after the
// progress delay), or the owner, a window that shows the work's progress itself (its own box
// or panel) and offers Cancel (EngineCall::cancel) while the call runs. One progress display
// at a time: the owner's keeps the progress window from opening over it.
enum class ProgressDisplay { Window, Owner };

class EngineRunner {
public:
    virtual ~EngineRunner() = default;

    // The engine object, for work that already runs where the engine's calls run; raises error
    // 91 while there is none.
    virtual zelk::ITarnwick& engine() = 0;
    // Runs work with the engine object where the engine's calls run, described by the caption;
    // what work raises is raised.
    virtual void run(const std::string& caption, const std::function<void(zelk::ITarnwick&)>& work,
                     ProgressDisplay display = ProgressDisplay::Window) = 0;

    // run for work with a result.
    template <class Work>
    auto call(const std::string& caption, Work&& work) -> std::invoke_result_t<Work&, zelk::ITarnwick&> {
        using Result = std::invoke_result_t<Work&, zelk::ITarnwick&>;
        if constexpr (std::is_void_v<Result>) {
            run(caption, work);
        } else {
            std::optional<Result> result;
            run(caption, [&](zelk::ITarnwick& engine) { result.emplace(work(engine)); });
            return std::move(*result);
        }
    }
};

// Engine calls run on the caller's thread.
class DirectEngineRunner final : public EngineRunner {
public:
    explicit DirectEngineRunner(std::shared_ptr<zelk::ITarnwick> engine) : engine_(std::move(engine)) {}

    zelk::ITarnwick& engine() override;
    void run(const std::string& caption, const std::function<void(zelk::ITarnwick&)>& work,
             ProgressDisplay display = ProgressDisplay::Window) override;

private:
    std::shared_ptr<zelk::ITarnwick> engine_;
};

// The program's engine object: the context's, its calls run on the engine thread under the
// owner's progress window (none unattended).
class ProgramEngineRunner final : public EngineRunner {
public:
    ProgramEngineRunner(ProgramContext& context, QWidget* owner) : context_(context), owner_(owner) {}

    zelk::ITarnwick& engine() override;
    void run(const std::string& caption, const std::function<void(zelk::ITarnwick&)>& work,
             ProgressDisplay display = ProgressDisplay::Window) override;

private:
    ProgramContext& context_;
    QWidget* owner_;
};

}  // namespace tarnwick
