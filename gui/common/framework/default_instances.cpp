#include "common/framework/default_instances.h"

namespace tarnwick {

DefaultInstances::DefaultInstances() = default;

DefaultInstances::~DefaultInstances() {
    // the forms still loaded go with the hidden owner, also those that the frame owns, since
    // they hold on to the program context that goes with this object
    for (auto& [type, form] : forms_)
        if (form && form->parentWidget() != hiddenOwner_.get()) form->setParent(&hiddenOwner(), form->windowFlags());
    hiddenOwner_.reset();
}

QWidget& DefaultInstances::hiddenOwner() {
    if (!hiddenOwner_) hiddenOwner_ = std::make_unique<QWidget>();
    return *hiddenOwner_;
}

}  // namespace tarnwick
