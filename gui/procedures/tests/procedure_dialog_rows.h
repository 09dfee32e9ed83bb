#pragma once
// Reading and typing into the rows of a procedure dialog.

#include "procedures/procedure_parameter_form.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <string>
#include <vector>

namespace tarnwick::testing {

// The captions of the input or output rows, in order.
inline std::vector<std::string> rowLabels(ProcedureParameterForm& dialog, bool inputs) {
    std::vector<std::string> names;
    const auto& list = inputs ? dialog.InParNames : dialog.OutParNames;
    for (std::size_t i = 0; i < list.size(); ++i)
        names.push_back((inputs ? dialog.InLabel(i) : dialog.OutLabel(i)).text().toStdString());
    return names;
}

// The box emptied, then the text typed key by key.
inline void typeInto(QLineEdit& box, const QString& text) {
    box.clear();
    QTest::keyClicks(&box, text);
}

}  // namespace tarnwick::testing
