/*
 * Stateless helpers that work on the objects handed to them: the engine, collections, widgets and
 * menus. Those taking a ProgramContext first get the engine from it by requireEngine, so a missing
 * engine ends the call before any other work. Failures leave as exceptions, raised through
 * RaiseProgramError or the automation runtime errors, and ErrorDescription turns a caught one into
 * text.
 */
#include "common/framework/shared_procedures.h"

#include "common/framework/form_conventions.h"
#include "common/framework/program_context.h"
#include "common/helpers/text_boxes.h"

#include "automation/engine_error.h"
#include "automation/runtime_errors.h"
#include "automation/vb_text.h"
#include "zelk/tarnwick.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <exception>
#include <utility>

namespace tarnwick {
void InitJobTypes(JobTypeNames& names) {
    names = {"COMPARE_DATA", "TRANSFER_DATA", "DELETE_DATA", "DELETE_LIKE_DATA",
             "JOB_BATCH",    "RELOCATE_DATA", "VALIDATION",  "VALIDATION_UDF"};
}

std::string VersionText(std::int32_t major, std::int32_t minor) {
    std::string text = major == 0 ? std::string() : std::to_string(major);
    // Widened to 64 bits before negation, since the lowest 32-bit value has no positive
    // counterpart. The sign is put back after the padding: 1, -5 gives "1.-005", and 12, 1234
    // gives "12.1234".
    std::string digits = std::to_string(minor < 0 ? -static_cast<std::int64_t>(minor) : minor);
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return text + "." + (minor < 0 ? "-" : "") + digits;
}

void WriteLogAndProgress(ProgramContext& context, std::string text) {
    WriteLogAndProgress(context.requireEngine(), std::move(text));
}

void WriteLogAndProgress(zelk::ITarnwick& engine, std::string text) {
    // The log must be written first: the next line moves the text away.
    engine.WriteLogFile(text, false);
    engine.WriteProgressTextbox(std::move(text));
}

void RaiseProgramError(std::int16_t code, const std::string& description) {
    throw automation::EngineError(automation::kApplicationErrorBase + code, kProgramErrorSource, description);
}

std::string ErrorDescription(const std::exception& error) {
    if (const auto* engineError = dynamic_cast<const automation::EngineError*>(&error))
        return engineError->description();
    return error.what();
}

void ReRaiseLastError() {
    // An exception is current only while a handler runs; rethrowing it through the pointer keeps
    // its original type, which a copy of the base class would lose.
    if (std::exception_ptr current = std::current_exception()) std::rethrow_exception(current);
    // as VB's Err.Raise with no error in hand
    automation::raiseRuntimeError(automation::vb_error::kInvalidProcedureCall);
}

// Both bounds are allowed: with 0..5, index 5 passes and 6 raises.
void CheckArrayBounds(std::int16_t index, std::int16_t upper, std::int16_t lower) {
    if (index < lower || index > upper) RaiseProgramError(0, "Out of array bounds.");
}

bool CollectionHasKey(const automation::Collection& collection, std::string_view key) {
    return collection.contains(key);
}

void RemoveAllItems(automation::Collection& collection) {
    // Positions count from 1, and going downwards leaves those still to be removed unchanged. An
    // empty collection starts at 0 and skips the loop, so the unsigned counter does not wrap.
    for (std::size_t i = collection.count(); i >= 1; --i) collection.remove(i);
}

std::shared_ptr<automation::Collection> AllAliasNames(ProgramContext& context, QWidget* owner) {
    zelk::ITarnwick& engine = context.requireEngine();
    return context.engineCall().run(owner, "Reading the aliases", [&] {
        auto names = std::make_shared<automation::Collection>();
        const std::shared_ptr<automation::Collection> aliases = engine.GetAllDbAliases();
        // A null list from the engine gives an empty collection, not a null result.
        for (std::size_t i = 1; aliases && i <= aliases->count(); ++i) {
            const std::string name = aliases->item(i).object<zelk::IDbAlias>()->name();
            names->add(automation::Variant(name), name);
        }
        return names;
    });
}

automation::Variant CollectionItemOrEmpty(const automation::Collection& collection, std::string_view key) {
    return collection.contains(key) ? collection.item(key) : automation::Variant(std::string());
}

bool PromptIfEmpty(ui::UserInterface& userInterface, const QWidget& textBox, const std::string& prompt) {
    if (!automation::Trim(textBoxText(textBox).toStdString()).empty()) return false;
    userInterface.message(prompt);
    return true;
}

void SendKeysTo(std::string_view text, QWidget& control) {
    control.setFocus();
    // The length is passed along because a string_view need not end in a zero byte.
    insertAtCaret(control, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

QAction& AddMenuArrayItem(QMenu& menu, const QString& arrayName, const QString& caption, const QString& tag) {
    int elements = 0;
    // Only elements of this array count; separators and other items are passed over. With elements
    // 0 and 1 present the new one becomes 2, which relies on the array being numbered from 0
    // without gaps.
    for (const QAction* action : menu.actions())
        if (controlArrayIndex(action->objectName(), arrayName) >= 0) ++elements;
    auto* item = new QAction(caption, &menu);
    item->setObjectName(controlArrayName(arrayName, elements));
    item->setData(tag);
    menu.addAction(item);
    return *item;
}

}  // namespace tarnwick
