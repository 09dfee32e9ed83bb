#pragma once
// The engine's reporter: IReporter with a title line of its own. The first engine object
// creates the one the process shares (EngineShared); the last one released lets it go.

#include "sync/reporter.h"

#include <string>

namespace zelk {

class DbReporter final : public IReporter {
public:
    std::string MsgFor0Row() const override { return msgFor0Row_; }
    void SetMsgFor0Row(const std::string& text) override { msgFor0Row_ = text; }
    std::string MsgForNRow() const override { return msgForNRow_; }
    void SetMsgForNRow(const std::string& text) override { msgForNRow_ = text; }
    // The title line, printed first when the recordset has rows.
    const std::string& IReporter_Title() const { return title_; }
    void SetIReporter_Title(const std::string& text) { title_ = text; }

    // Each value is kept in its own column, a "|" inside it included. At most 101 columns
    // ("Subscript out of range" beyond); a name or value longer than 32,767 characters ends
    // the report with "Overflow".
    std::string PrintResult(std::shared_ptr<ado::Recordset>& result) override;

private:
    std::string title_;
    std::string msgFor0Row_;
    std::string msgForNRow_;
};

}  // namespace zelk
