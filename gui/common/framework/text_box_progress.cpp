/*
 * Collects text from the writing thread in a queue under a mutex and moves it to the text box on
 * the GUI thread. Each write goes through gather, which posts showGathered only when no hand-over
 * is pending; showGathered empties the queue and joins the pieces into one append.
 */
#include "common/framework/text_box_progress.h"

#include "common/framework/gui_thread.h"
#include "common/helpers/text_boxes.h"

#include <utility>

namespace tarnwick {

std::string TextBoxProgress::text() const {
    // Queued after every hand-over of what was written before, so the text holds it.
    return runOnGuiThread([box = box_] { return box ? box->toPlainText().toStdString() : std::string(); });
}

void TextBoxProgress::insertAtEnd(const std::string& text) { gather(text, false); }

void TextBoxProgress::appendLine(const std::string& line) { gather(line, true); }

void TextBoxProgress::appendTakenLine(std::string&& line) { gather(std::move(line), true); }

void TextBoxProgress::gather(std::string text, bool ownLine) {
    {
        const std::lock_guard<std::mutex> lock(gathered_->mutex);
        gathered_->pieces.push_back({std::move(text), ownLine});
        // The pending hand-over will take this piece too.
        if (gathered_->handedOver) return;
        gathered_->handedOver = true;
    }
    // Both captures are copies, so the queue outlives this object if it goes before the hand-over
    // runs.
    postToGuiThread([box = box_, gathered = gathered_] { showGathered(box, *gathered); });
}

void TextBoxProgress::showGathered(QPlainTextEdit* box, Gathered& gathered) {
    std::vector<Gathered::Piece> pieces;
    {
        const std::lock_guard<std::mutex> lock(gathered.mutex);
        pieces.swap(gathered.pieces);
        // Reset under the same lock as the swap, so a piece added afterwards posts a new hand-over
        // and is not left waiting.
        gathered.handedOver = false;
    }
    if (!box) return;
    bool empty = box->document()->isEmpty();
    bool afterLineBreak = false;
    std::string text;
    for (Gathered::Piece& piece : pieces) {
        // With "A" in the box, own lines "b" and "c" give "b\r\nc" and afterLineBreak true; in an
        // empty box "b" gets no break before it.
        const bool separated = piece.ownLine && !empty;
        if (text.empty() && !afterLineBreak) {
            // Most often the only piece: taken, not copied.
            afterLineBreak = separated;
            text = std::move(piece.text);
        } else {
            if (separated) text += "\r\n";
            text += piece.text;
        }
        empty = empty && !afterLineBreak && text.empty();
    }
    appendInBlocks(*box, text, afterLineBreak);
}

}  // namespace tarnwick
