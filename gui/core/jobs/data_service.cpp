/*
 * Runs the engine's compare, transfer, relocate and delete calls and turns what comes of them into
 * log lines and an error text. Each public method builds a temporary Frame and hands it a lambda;
 * Frame::run takes that lambda to the engine thread, opens the log and box before it and closes
 * them after it. The lambda works out the heading names, writes its heading through the frame and
 * then makes its one engine call. Frame holds references to the runner and the caller's error
 * text, so it must not outlive the call that made it.
 */
#include "core/jobs/data_service.h"

#include "common/framework/engine_runner.h"
#include "common/framework/shared_procedures.h"
#include "common/results/fixed_width_text.h"
#include "common/store/ado_helpers.h"

#include "ado/recordset.h"
#include "automation/collection.h"
#include "automation/engine_error.h"
#include "automation/vb_text.h"
#include "zelk/engine_errors.h"
#include "zelk/tarnwick.h"
#include "zelk/user_interface.h"

#include <functional>
#include <memory>
#include <utility>

namespace tarnwick {
namespace {

constexpr std::int32_t kInvalidArgument = 5;

std::string keyHeading() {
    return std::string("Difference in Key Values") + automation::vbCrLf + std::string(24, '-') + automation::vbCrLf;
}
std::string valueHeading() {
    return std::string("Difference in Non-Key Values") + automation::vbCrLf + std::string(30, '-') + automation::vbCrLf;
}

// The heading before the comparison's item at place (1 to 4), before a text or a recordset.
std::string itemHeading(std::size_t place, bool recordset, const std::string& sourceName,
                        const std::string& targetName) {
    // Places 1 and 3 open the key and the non-key section, so they carry the section heading for a
    // text item too. Places 2 and 4 continue a section and give a text item no heading at all.
    switch (place) {
    case 1: return keyHeading() + (recordset ? sourceName + " has key values outside common region." : "");
    case 2: return recordset ? targetName + " has key values outside common region." : "";
    case 3: return valueHeading() + (recordset ? sourceName + " has: " : "");
    default: return recordset ? targetName + " has:" : "";
    }
}

// Items that hold no object have nothing to close and are skipped. It is noexcept because it also
// runs inside a catch block, before the failure there is raised again.
void closeRecordsets(const automation::Collection& items) noexcept {
    for (const automation::Variant& item : items) {
        if (item.type() != automation::VarType::Object) continue;
        std::shared_ptr<ado::Recordset> rows = item.object<ado::Recordset>();
        CloseAdoObject(rows);
    }
}

}  // namespace

std::string SourceHeadingName(const std::string& source) {
    // InStr counts from 1 and gives 0 for no match. For "ORDERS (ID)" it gives 8, Left keeps the 7
    // characters before the bracket and Trim makes "ORDERS" of them.
    const std::size_t bracket = automation::InStr(source, "(");
    return bracket == 0 ? "Source" : automation::Trim(automation::Left(source, bracket - 1));
}

std::string TargetHeadingName(const std::string& target) {
    const std::size_t bracket = automation::InStr(target, "(");
    // This check has to come before the subtraction: bracket is unsigned, so 0 - 1 would wrap
    // round to a huge length.
    if (bracket == 0) automation::raiseRuntimeError(kInvalidArgument, "Invalid procedure call or argument");
    return automation::Trim(automation::Left(target, bracket - 1));
}

// One operation's frame on the engine thread: what it opened, and the lines it writes.
class DataService::Frame {
public:
    Frame(EngineRunner& engine, std::string& errOut) : engine_(engine), errOut_(errOut) {}

    // Runs the operation's work between opening and closing; a failure ends up in errOut.
    void run(const std::string& logFile, const std::shared_ptr<zelk::ProgressTextBox>& box,
             const std::function<void(Frame&, zelk::ITarnwick&)>& work) {
        // Cleared first, so that a text left by an earlier call cannot be taken for a failure of
        // this one.
        errOut_.clear();
        try {
            engine_.run("Running the data service", [&](zelk::ITarnwick& engine) {
                try {
                    // Opening stands inside the inner try, so a log that cannot be opened is
                    // reported like a failure of the work, and the work is then not started.
                    open(engine, logFile, box);
                    work(*this, engine);
                } catch (const std::exception&) {
                    errOut_ = zelk::CurrentErrorDescription();
                    if (!box) writeQuietly(errOut_);
                }
                closeWhatWasOpened(engine);
            });
        } catch (const std::exception&) {
            // no engine, another call running, or the user's Cancel after the work had ended
            errOut_ = zelk::CurrentErrorDescription();
        }
    }

    // The line is taken, not copied: a difference table runs to megabytes.
    void write(std::string line) { WriteLogAndProgress(engine_.engine(), std::move(line)); }

private:
    // Each flag is set only after its engine call has returned. If the log opens and attaching the
    // box fails, only openedLog_ is true, and the closing step closes the log and leaves the box
    // alone.
    void open(zelk::ITarnwick& engine, const std::string& logFile, const std::shared_ptr<zelk::ProgressTextBox>& box) {
        if (!logFile.empty()) {
            engine.OpenLogFile(logFile);
            openedLog_ = true;
        }
        if (box) {
            automation::Variant attached(std::static_pointer_cast<automation::Object>(box));
            engine.AttachProgressTextbox(attached);
            attachedBox_ = true;
        }
    }

    void closeWhatWasOpened(zelk::ITarnwick& engine) noexcept {
        // Two separate try blocks, so that a log that fails to close does not leave the box
        // attached.
        try {
            if (openedLog_) engine.CloseLogFile();
        } catch (...) {
            // cleanup after the work: its failure must not hide the work's own outcome
        }
        try {
            if (attachedBox_) engine.DetachProgressTextBox();
        } catch (...) {
            // cleanup after the work: its failure must not hide the work's own outcome
        }
    }

    void writeQuietly(const std::string& line) noexcept {
        try {
            write(line);
        } catch (...) {
            // a line of the log is a report, not the job: a log that cannot be written loses it
        }
    }

    EngineRunner& engine_;
    std::string& errOut_;
    bool openedLog_ = false;
    bool attachedBox_ = false;
};

void DataService::CompareAliases(const std::string& source, const std::string& target, std::string& errOut,
                                 const std::string& logFile,
                                 const std::shared_ptr<zelk::ProgressTextBox>& progressBox) {
    Frame(engine_, errOut).run(logFile, progressBox, [&](Frame& frame, zelk::ITarnwick& engine) {
        // The target name is worked out first because it can raise: a target without a bracket
        // ends the operation before the heading line is written and before the engine compares
        // anything.
        const std::string targetName = TargetHeadingName(target);
        const std::string sourceName = SourceHeadingName(source);
        frame.write("Compare " + targetName + " with " + sourceName);
        const std::shared_ptr<automation::Collection> items = engine.CompareData(source, target);
        if (!items) return;
        try {
            if (items->count() == 1) {
                frame.write(items->item(1).toString());
            } else {
                // At most four items are written, and an empty collection writes none. With four
                // recordsets the order is source keys, target keys, source values, target values.
                for (std::size_t place = 1; place <= items->count() && place <= 4; ++place) {
                    const automation::Variant& item = items->item(place);
                    if (item.type() != automation::VarType::Object) {
                        frame.write(itemHeading(place, false, sourceName, targetName) + item.toString() +
                                    automation::vbCrLf);
                        // A text at place 3 ends the report, so item 4 is not written; a text at
                        // place 1 still lets item 2 follow.
                        if (place == 3) break;
                        continue;
                    }
                    std::shared_ptr<ado::Recordset> rows = item.object<ado::Recordset>();
                    frame.write(RecordsetToTextTable(
                        itemHeading(place, true, sourceName, targetName) + automation::vbCrLf, *rows));
                    CloseAdoObject(rows);
                }
            }
        } catch (...) {  // any failure is raised again after this
            closeRecordsets(*items);
            throw;
        }
        // Covers the items that the loop did not reach, such as a recordset at place 4 after a
        // text at place 3.
        closeRecordsets(*items);
    });
}

void DataService::TransferBetweenAliases(const std::string& source, const std::string& target, std::int32_t& taskType,
                                         std::string& errOut, const std::string& logFile,
                                         const std::shared_ptr<zelk::ProgressTextBox>& progressBox) {
    Frame(engine_, errOut).run(logFile, progressBox, [&](Frame& frame, zelk::ITarnwick& engine) {
        const std::string targetName = TargetHeadingName(target);
        frame.write("Transfer data from " + SourceHeadingName(source) + " to " + targetName);
        // The engine call needs these three counts; they end with this lambda and do not reach the
        // caller.
        std::int32_t updated = 0, inserted = 0, deleted = 0;
        engine.TransferData(source, target, taskType, updated, inserted, deleted);
    });
}

void DataService::RelocateBetweenAliases(const std::string& source, const std::string& target, std::string& errOut,
                                         const std::string& logFile,
                                         const std::shared_ptr<zelk::ProgressTextBox>& progressBox) {
    Frame(engine_, errOut).run(logFile, progressBox, [&](Frame& frame, zelk::ITarnwick& engine) {
        const std::string targetName = TargetHeadingName(target);
        frame.write("Relocate data from " + SourceHeadingName(source) + " to " + targetName);
        frame.write("insert and update " + targetName);
        std::int32_t updated = 0, inserted = 0, deleted = 0;
        engine.RelocateData(source, target, updated, inserted, deleted);
    });
}

void DataService::DeleteInComparison(const std::string& source, const std::string& target, std::int32_t& taskType,
                                     std::string& errOut, const std::string& logFile,
                                     const std::shared_ptr<zelk::ProgressTextBox>& progressBox) {
    Frame(engine_, errOut).run(logFile, progressBox, [&](Frame& frame, zelk::ITarnwick& engine) {
        // As in the other operations, a target without a bracket raises here, so the engine has
        // not been asked to delete anything when errOut reports that failure.
        const std::string targetName = TargetHeadingName(target);
        frame.write("Delete " + targetName + " in comparison to " + SourceHeadingName(source));
        engine.ClearData(source, target, taskType);
    });
}

}  // namespace tarnwick
