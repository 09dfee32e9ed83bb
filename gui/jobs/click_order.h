#pragma once
// The click order of a list box's entries (MyList): each entry's number is 0 while it is not
// chosen, else the number of the click that chose it, so that chosen columns move and reorder
// in the order in which the user clicked them. The record grows with its list: it holds one
// slot per entry of the list it follows.

#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick {

class MyList {
public:
    inline static const std::string kReorder = "REORDER";

    // Every slot 0 and lastIndex 0; the slots kept.
    void clear();
    // Follows a list of that many entries: new slots start at 0, slots beyond it go.
    void resize(std::size_t entries) { order_.resize(entries, 0); }
    std::size_t size() const { return order_.size(); }

    // An index outside the slots raises "Out of array bounds.".
    std::int32_t order(std::size_t index) const;
    void setOrder(std::size_t index, std::int32_t number);

    const std::string& task() const { return task_; }
    void setTask(std::string task) { task_ = std::move(task); }
    bool reordering() const { return task_ == kReorder; }

    // The last number handed out.
    std::int32_t lastIndex = 0;

private:
    void checkIndex(std::size_t index) const;

    std::vector<std::int32_t> order_;
    std::string task_;
};

}  // namespace tarnwick
