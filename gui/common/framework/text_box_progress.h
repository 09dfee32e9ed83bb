#pragma once
// A window's text box as the engine's progress box (ITarnwick::AttachProgressTextbox takes it
// in a Variant). The engine writes to it from the engine thread: what it writes is gathered as
// it is (a text given up is taken, not copied) and handed to the GUI thread in order, where
// everything gathered by then goes into the box at once, in blocks of lines (appendInBlocks,
// which converts a long text piece by piece); the box's text is read there. Lines are
// separated by line breaks, as the engine's CR LF become LF in Qt's text widgets.

#include "zelk/user_interface.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QString>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tarnwick {

class TextBoxProgress : public zelk::ProgressTextBox {
public:
    explicit TextBoxProgress(QPlainTextEdit& box) : box_(&box), gathered_(std::make_shared<Gathered>()) {}

    static std::shared_ptr<TextBoxProgress> of(QPlainTextEdit& box) { return std::make_shared<TextBoxProgress>(box); }

    // "" once the box is gone.
    std::string text() const override;
    void insertAtEnd(const std::string& text) override;
    void appendLine(const std::string& line) override;
    void appendTakenLine(std::string&& line) override;

private:
    // What the engine wrote and the box does not show yet.
    struct Gathered {
        struct Piece {
            std::string text;      // as the engine wrote it
            bool ownLine = false;  // after a line break unless the box is empty
        };
        std::mutex mutex;
        std::vector<Piece> pieces;
        bool handedOver = false;  // a hand-over to the GUI thread is queued
    };

    void gather(std::string text, bool ownLine);
    static void showGathered(QPlainTextEdit* box, Gathered& gathered);

    QPointer<QPlainTextEdit> box_;
    std::shared_ptr<Gathered> gathered_;
};

}  // namespace tarnwick
