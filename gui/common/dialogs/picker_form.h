#pragma once
// What the pickers share (DlgGetObjName, DlgGetItem, DlgDelete): a caption and a label
// ObjectLbl over the input, both set by the caller's Init, two buttons under it, and, for the
// pickers that choose among existing names, the list ObjectCmb read through the engine from
// the caller's listing statement.

#include "common/framework/dialog_form.h"

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

namespace tarnwick {

class PickerForm : public DialogForm {
public:
    QLabel& ObjectLbl() const { return *ObjectLbl_; }

protected:
    PickerForm(ProgramContext& context, QWidget* parent, const QString& formName);

    void setTexts(const std::string& caption, const std::string& label);
    // An editable combo box of names, ObjectCmb.
    QComboBox& makeNameList();
    QPushButton& makeButton(const QString& caption, const char* name);
    // The label, the input under it and the two buttons side by side under that.
    void layOut(QWidget& input, QPushButton& first, QPushButton& second);
    // The same with "OK" (OkCmd, the default button) and "Cancel" (ExitCmd).
    void layOutWithOkCancel(QWidget& input);

    // Adds the first field of every row of the listing statement (ITarnwick.SQLRead) to the
    // list, in order. True when there was a row. With none, shows "No " + the caption's object
    // + suffix and gives False; any error (a Null name included) gives False without a message.
    bool fillList(QComboBox& list, std::string selectQuery, const std::string& caption, const std::string& suffix);
    // The same with names that the caller has read.
    bool fillList(QComboBox& list, const std::vector<std::string>& names, const std::string& caption,
                  const std::string& suffix);

    // Drops the entry of a name deleted, chosen or typed (spelt alike, else differing only in
    // letter case, as names of the program's own store compare) and leaves no entry chosen, so
    // that a second click deletes nothing by surprise.
    static void dropListed(QComboBox& list, const QString& name);

private:
    QLabel* ObjectLbl_;
};

// The object a caption names: the trimmed caption, or, when it holds a blank, the trimmed text
// after its first blank ("View Task Result" gives "Task Result").
std::string CaptionObject(const std::string& caption);

}  // namespace tarnwick
