#pragma once
// The program's registry of open windows (OpenForms): the small dialogs and editors that may
// stay open beside the windows add themselves when they load, under their form name, or, for a
// kind of window that can be open several times, under a running number of that kind followed
// by the kind ("2DlgDataTrans") or the kind followed by the number; keys compare without regard to case. Each kind's
// counter starts at 0 and only goes up. A window's key goes when the window is deleted, if it has not removed it
// itself; the main window's shut-down unloads every window still registered.

#include "automation/collection.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <map>
#include <string>

namespace tarnwick {

class OpenForms : public QObject {
public:
    OpenForms() = default;

    // Adds the window under the key; a key already registered raises error 457.
    void Add(QWidget& form, const std::string& key);
    // Adds a window of a numbered kind: the kind's counter goes up by one and the key is the
    // counter in decimal followed by the kind ("2DlgDataTrans"), or, for the job windows, the
    // kind followed by the counter ("DlgDataTrans2"). Returns the key.
    enum class NumberPlace { BeforeKind, AfterKind };
    std::string AddNumbered(QWidget& form, const std::string& kind, NumberPlace place = NumberPlace::BeforeKind);
    // Nothing when the key is not registered.
    void Remove(const std::string& key);

    bool Exists(const std::string& key) const { return windows_.contains(key); }
    // The window under the key; none when the key is missing.
    QWidget* Item(const std::string& key) const;
    std::size_t Count() const { return windows_.count(); }
    // The registry as the VB collection it is: each item a FormReference.
    const automation::Collection& collection() const { return windows_; }

    // The shut-down walk: every registered window unloaded, going over a copy since each
    // unload takes its key out; the registry is empty afterwards.
    void UnloadAll();

private:
    void removeWindow(const QObject* form);

    automation::Collection windows_;
    std::map<std::string, int> counters_;  // by upper-cased kind
};

// An item of OpenForms: the window (none once it is deleted).
class FormReference : public automation::Object {
public:
    explicit FormReference(QWidget& form) : form_(&form), address_(&form) {}
    QWidget* form() const { return form_; }
    const QObject* address() const { return address_; }

private:
    QPointer<QWidget> form_;
    const QObject* address_;  // kept after deletion, to know the entry of a deleted window
};

}  // namespace tarnwick
