#pragma once
// "Image Field Display": the picture of a result cell, fitted by its caller into the picture
// area as it was when the dialog loaded (imgWidth by imgHeight twips), so that every picture
// gets the same room even after an earlier one changed the image's size. Exit only hides it;
// it keeps its last picture until the next use.

#include "common/framework/dialog_form.h"

class QLabel;

namespace tarnwick {

class DlgPicture : public DialogForm {
public:
    DlgPicture(ProgramContext& context, QWidget* parent);

    QLabel& Image1() const { return *Image1_; }
    int imgWidth = 0;   // twips
    int imgHeight = 0;  // twips

private:
    void copyToClipboard();

    QLabel* Image1_;
};

}  // namespace tarnwick
