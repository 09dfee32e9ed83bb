#pragma once
// The default instances of the program's forms: the one window of a form that every caller
// shares, loaded on first use and loaded anew after it has been unloaded. A default instance
// belongs to the program's frame (to a hidden owner while there is none), so it is deleted with
// the frame or with this object, whichever goes first.
//
// A form with a default instance is made as Form(ProgramContext&, QWidget* parent).

#include "common/framework/form_conventions.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <typeindex>
#include <unordered_map>

namespace tarnwick {

class ProgramContext;

class DefaultInstances {
public:
    DefaultInstances();
    ~DefaultInstances();
    DefaultInstances(const DefaultInstances&) = delete;
    DefaultInstances& operator=(const DefaultInstances&) = delete;

    // The default instance, loaded when it is not (owned by owner, when it is loaded here).
    template <typename Form>
    Form& get(ProgramContext& context, QWidget* owner) {
        QPointer<QWidget>& form = forms_[std::type_index(typeid(Form))];
        if (!isLoaded(form)) form = new Form(context, owner ? owner : &hiddenOwner());
        return static_cast<Form&>(*form);
    }

    // The default instance when it is loaded; none otherwise.
    template <typename Form>
    Form* loaded() const {
        const auto found = forms_.find(std::type_index(typeid(Form)));
        return found != forms_.end() && isLoaded(found->second) ? static_cast<Form*>(found->second.data()) : nullptr;
    }

private:
    // Gone, or unloaded and waiting to be deleted.
    static bool isLoaded(const QPointer<QWidget>& form) { return form && !IsUnloading(*form); }
    QWidget& hiddenOwner();

    std::unique_ptr<QWidget> hiddenOwner_;
    std::unordered_map<std::type_index, QPointer<QWidget>> forms_;
};

}  // namespace tarnwick
