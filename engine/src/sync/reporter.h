#pragma once
// IReporter: a recordset as a plain-text table. A report has a title line, a message line, a
// header of the column names centred over their columns, a rule of dashes and one line per
// row, columns separated by "|" and each as wide as its longest name or value; a recordset
// without rows gives one line, the empty-result message. Lines end with CR LF.
//
// The interface class itself does nothing (its texts are empty and PrintResult gives ""); the
// engine's reporter implements it.

#include <memory>
#include <string>

namespace ado {
class Recordset;
}

namespace zelk {

class IReporter {
public:
    virtual ~IReporter() = default;

    // The text printed for a recordset without rows.
    virtual std::string MsgFor0Row() const { return {}; }
    virtual void SetMsgFor0Row(const std::string&) {}
    // The message line printed after the title when the recordset has rows.
    virtual std::string MsgForNRow() const { return {}; }
    virtual void SetMsgForNRow(const std::string&) {}
    // The report of the rows from the current one to the end; the recordset is left at its
    // end, open.
    virtual std::string PrintResult(std::shared_ptr<ado::Recordset>&) { return {}; }
};

}  // namespace zelk
