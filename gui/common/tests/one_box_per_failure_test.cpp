/*
 * Checks that a wrapper around a user interface drops a later box for a failure whose text was
 * already shown. Each case sends its boxes through OneBoxPerFailure and compares what reached the
 * headless interface beneath it. Most cases combine two helpers: one shows a box inside the
 * handler and raises the exception again, the other catches it and shows its own text. What counts
 * is the exception being handled, not merely an equal text.
 */
#include "common/framework/one_box_per_failure.h"

#include "ui/headless_user_interface.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tarnwick {
namespace {

// Shows the box inside the handler of the failure, as a layer that meets it does, and raises
// the failure again.
void showAndRaiseAgain(ui::UserInterface& boxes, const std::function<void()>& fail, const std::string& text) {
    try {
        fail();
    } catch (...) {  // raised again after its box
        // Shown while the exception is still being handled, when std::current_exception can tell
        // which failure the box belongs to.
        boxes.message(text);
        // A bare throw raises the same exception again, so the outer handler meets the failure
        // that already had its box.
        throw;
    }
}

// The window's catch: its box shows the failure's own text.
void showCaught(ui::UserInterface& boxes, const std::function<void()>& raise, const std::string& prefix = {}) {
    try {
        raise();
    } catch (const std::exception& error) {
        boxes.message(prefix + error.what());
    }
}

// This text is also the second line of engineBox, which is why the window's box for the same
// failure adds nothing.
const auto kDriverFailure = [] { throw std::runtime_error("could not connect to server"); };

struct Case {
    const char* what;
    std::function<void(ui::UserInterface&)> run;
    std::vector<std::string> boxes;
};

TEST(OneBoxPerFailure, EachFailureGivesOneBoxThatSaysIt) {
    const std::string engineBox = "Cannot open database\r\ncould not connect to server";
    const std::vector<Case> cases{
        {"a failure shown where it was met and caught by the window",
         [&](ui::UserInterface& boxes) {
             showCaught(boxes, [&] { showAndRaiseAgain(boxes, kDriverFailure, engineBox); });
         },
         {engineBox}},
        {"a failure raised again on another thread, as an engine call hands it back",
         [&](ui::UserInterface& boxes) {
             // Keeps the exception alive after its thread has ended. The box was shown on that
             // thread and the repeat comes on this one, so the match must work across threads.
             std::exception_ptr handedBack;
             std::thread engine([&] {
                 try {
                     showAndRaiseAgain(boxes, kDriverFailure, engineBox);
                 } catch (...) {  // handed to the caller's thread
                     handedBack = std::current_exception();
                 }
             });
             engine.join();
             showCaught(boxes, [&] { std::rethrow_exception(handedBack); });
         },
         {engineBox}},
        {"the window's box says more than the failure's first box",
         [&](ui::UserInterface& boxes) {
             // The prefixed text does not occur in the first box, so both boxes get through.
             showCaught(
                 boxes, [&] { showAndRaiseAgain(boxes, kDriverFailure, engineBox); }, "Refresh failed: ");
         },
         {engineBox, "Refresh failed: could not connect to server"}},
        {"two failures of the same text",
         [&](ui::UserInterface& boxes) {
             // Each call throws a new exception, so the equal texts belong to two failures and
             // both are shown.
             showCaught(boxes, kDriverFailure);
             showCaught(boxes, kDriverFailure);
         },
         {"could not connect to server", "could not connect to server"}},
        {"the same text outside any failure",
         [&](ui::UserInterface& boxes) {
             // No exception is being handled here, so there is nothing to tie the boxes together
             // and neither is dropped.
             boxes.message("Workspace is empty");
             boxes.message("Workspace is empty");
         },
         {"Workspace is empty", "Workspace is empty"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new pair for each case, so no case can be influenced by a box shown in the one before.
        auto shown = std::make_shared<ui::HeadlessUserInterface>();
        OneBoxPerFailure boxes(shown);
        c.run(boxes);
        EXPECT_EQ(shown->messages(), c.boxes);
    }
}

}  // namespace
}  // namespace tarnwick
