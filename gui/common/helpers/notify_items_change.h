#pragma once
// A combo box told of a change of its items by name: Refresh compares the box's trimmed text
// with the name and does nothing with the outcome. Kept for the program's callers; nothing in
// the program makes one.

#include <QComboBox>
#include <QPointer>

#include <string>

namespace tarnwick {

class NotifyItemsChange {
public:
    void SetComboBox(QComboBox* comboBox) { comboBox_ = comboBox; }
    // True when the stored box's trimmed text is the name; false without a box.
    bool Refresh(const std::string& name) const;

private:
    QPointer<QComboBox> comboBox_;
};

}  // namespace tarnwick
