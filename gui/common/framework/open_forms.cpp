/*
 * Keeps open windows in a keyed collection whose items watch the window without owning it. An
 * entry leaves by its key, or through the destroyed signal when the window is deleted first.
 */
#include "common/framework/open_forms.h"

#include "common/framework/form_conventions.h"

#include "automation/vb_text.h"

#include <vector>

namespace tarnwick {
namespace {

const FormReference& referenceOf(const automation::Variant& item) { return *item.object<FormReference>(); }

}  // namespace

void OpenForms::Add(QWidget& form, const std::string& key) {
    // Added before connecting, so a duplicate key raises with no signal connected.
    windows_.add(automation::Variant(std::make_shared<FormReference>(form)), key);
    connect(&form, &QObject::destroyed, this, [this](QObject* gone) { removeWindow(gone); });
}

std::string OpenForms::AddNumbered(QWidget& form, const std::string& kind, NumberPlace place) {
    // The first "DlgDataTrans" gives "1DlgDataTrans"; "DLGDATATRANS" then shares the counter and
    // gets 2.
    const std::string number = std::to_string(++counters_[automation::UCase(kind)]);
    const std::string key = place == NumberPlace::BeforeKind ? number + kind : kind + number;
    Add(form, key);
    return key;
}

void OpenForms::Remove(const std::string& key) {
    if (windows_.contains(key)) windows_.remove(key);
}

QWidget* OpenForms::Item(const std::string& key) const {
    return windows_.contains(key) ? referenceOf(windows_.item(key)).form() : nullptr;
}

void OpenForms::UnloadAll() {
    std::vector<std::pair<std::string, QPointer<QWidget>>> copy;
    for (std::size_t i = 1; i <= windows_.count(); ++i)
        copy.emplace_back(windows_.keyAt(i), referenceOf(windows_.item(i)).form());
    for (auto& [key, form] : copy) {
        // Unloading one window may delete another in the copy; its QPointer is then null. Remove
        // still clears the key and accepts one already gone.
        if (form) Unload(*form);
        Remove(key);
    }
}

void OpenForms::removeWindow(const QObject* form) {
    // Walks from the end because a removal shifts later positions; positions start at 1.
    for (std::size_t i = windows_.count(); i >= 1; --i)
        if (referenceOf(windows_.item(i)).address() == form) windows_.remove(i);
}

}  // namespace tarnwick
