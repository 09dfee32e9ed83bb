/*
 * Answers whether a combo box's trimmed text equals a name, case included; a deleted box counts as
 * none.
 */
#include "common/helpers/notify_items_change.h"

#include "automation/vb_text.h"

namespace tarnwick {

bool NotifyItemsChange::Refresh(const std::string& name) const {
    return comboBox_ && automation::Trim(comboBox_->currentText().toStdString()) == name;
}

}  // namespace tarnwick
