#pragma once
// Cut, Copy and Paste of every window, on the form's active control: text boxes, combo boxes,
// list boxes, pictures and result grids for Copy, text boxes alone for Cut and Paste. A result
// grid copies the rows it shows (its recordset's filter kept, its current row untouched) in the
// program's CopyFormat: fixed-width text, comma-delimited text or HTML. Controls of other
// kinds are passed over; Copy then leaves the clipboard empty.

class QWidget;

namespace tarnwick {

class ProgramContext;

// Failures are shown; what reached the clipboard before one stays.
void EditCopy(ProgramContext& context, QWidget& form);
void EditCut(ProgramContext& context, QWidget& form);
void EditPaste(QWidget& form);

}  // namespace tarnwick
