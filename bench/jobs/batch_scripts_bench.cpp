// Usage: batch_scripts_bench   (no servers; run from a release build)
// Batch scripts far beyond what a user writes, each parsed and walked by the interpreter as a
// task would: each must be done, or refused with its message, in well under a second, and no
// script may crash the program. Each road runs in a process of its own (time and maximum
// resident size are its own):
//  - 1,000,000 IF blocks inside one another (22 MB): refused, deeper than the IF limit;
//  - a condition of 1 MB: TRUE AND TRUE AND ... in one IF;
//  - 100,000 STATUS terms in one condition;
//  - 2 MB of brackets around one word;
//  - 100,000 one-line IFs inside one another;
//  - 1,000 IF blocks inside one another (the limit), the innermost WRITE reached.

#include "core/jobs/batch_interpreter.h"

#include "bench_run.h"
#include "ui/headless_user_interface.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace tarnwick;

// Scripts from memory; the jobs of other kinds do nothing; the log's lines are counted.
class MemoryHost : public BatchHost {
public:
    explicit MemoryHost(std::string script) : script_(std::move(script)) {}
    BatchStatements loadScript(const std::string&, BatchLabels& labels) override {
        BatchStatements statements;
        ParseBatchScript(script_, statements, labels, ui_);
        return statements;
    }
    JobOutcome runJob(JobTable, const std::string&) override { return JobOutcome::Worked(); }
    void writeLog(const std::string&) override { ++lines_; }
    ui::UserInterface& userInterface() override { return ui_; }

    long long lines() const { return lines_; }
    std::string lastMessage() const { return ui_.messages().empty() ? "" : ui_.messages().back(); }

private:
    std::string script_;
    ui::HeadlessUserInterface ui_;
    long long lines_ = 0;
};

std::string repeated(const std::string& piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

struct Road {
    const char* name;
    std::function<std::string()> script;
};

// The script run as the task's job "SCRIPT", after which "A" (a job of another kind) has run;
// the lines it wrote, or -1 when it was refused or failed (its message printed).
long long runScript(const std::string& script) {
    const JobInfoCollection jobs = {{"SCRIPT", "BATCH_JOB"}, {"A", "DATA_TRANS_JOB"}};
    MemoryHost host(script);
    BatchInterpreter interpreter(host, jobs);
    JobStatus status;
    status.add("TRUE", "A");
    try {
        interpreter.DoJob2("SCRIPT", &status);
    } catch (...) {
        std::printf("    refused: %s\n", host.lastMessage().c_str());
        return -1;
    }
    return host.lines();
}

}  // namespace

int main() {
    const std::vector<Road> roads = {
        {"1,000,000 nested IF blocks (22 MB)",
         [] {
             return repeated("IF TRUE THEN\r\n", 1'000'000) + "WRITE inside\r\n" + repeated("END IF\r\n", 1'000'000);
         }},
        {"1 MB AND chain", [] { return "IF TRUE" + repeated(" AND TRUE", 111'111) + " THEN WRITE done"; }},
        {"100,000 STATUS terms",
         [] { return "IF STATUS(A)" + repeated(" AND STATUS(A)", 99'999) + " THEN WRITE done"; }},
        {"2 MB of brackets",
         [] {
             return "IF " + std::string(1'000'000, '(') + "TRUE" + std::string(1'000'000, ')') + " THEN WRITE done";
         }},
        {"100,000 one-line IFs inside one another", [] { return repeated("IF TRUE THEN ", 100'000) + "WRITE done"; }},
        {"1,000 nested IF blocks (the limit)",
         [] { return repeated("IF TRUE THEN\r\n", 1'000) + "WRITE inside\r\n" + repeated("END IF\r\n", 1'000); }},
    };
    std::printf("%-42s %10s %12s %s\n", "script", "seconds", "max RSS MB", "outcome");
    bool allOk = true;
    for (const Road& road : roads) {
        const std::string script = road.script();
        std::printf("  %s: %zu bytes\n", road.name, script.size());
        const bench::Figures figures = bench::inChild([&] { return runScript(script); });
        const bool done = figures.ok && figures.rows >= 0;
        std::printf("%-42s %10.3f %12.1f %s\n", road.name, figures.seconds, figures.maxResidentKb / 1024.0,
                    !figures.ok ? "FAILED"
                    : done      ? "done"
                                : "refused");
        allOk = allOk && figures.ok && figures.seconds < 1.0;
    }
    std::printf(allOk ? "every script done or refused in under a second\n" : "A SCRIPT TOOK A SECOND OR MORE\n");
    return allOk ? 0 : 1;
}
