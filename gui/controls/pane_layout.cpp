/*
 * Turns pane Tags into records, shares a container's length among the visible panes and moves the
 * sash between two of them. LoadPanes comes first because it resets the records; the caller then
 * fills in each pane's rect and visibility, which ArrangePanes takes as the current sizes before
 * it writes new ones. SashAt, BeginDrag and DragSash work on the resulting rects and
 * SashPositions, and BeginDrag picks the pair of panes that DragSash and EndDrag resize.
 */
#include "controls/pane_layout.h"

#include "automation/engine_error.h"
#include "automation/variant.h"
#include "automation/vb_text.h"

#include <algorithm>

namespace tarnwick {

std::string TagToken(std::string_view tag, std::string_view token, std::string_view dflt) {
    const std::string key = std::string(token) + "=";
    const std::size_t found = automation::InStr(tag, key, automation::CompareMethod::Text);
    if (found == 0) return std::string(dflt);
    // InStr counts from 1, substr from 0. In "PaneNum=2;PaneMin=720;" the key "PaneMin=" is found
    // at 11, its value starts at 19 and the ";" is at 22, so substr(18, 3) gives "720". An entry
    // such as "PaneMin=;" gives an empty text, not dflt.
    const std::size_t valueStart = found + key.size();
    const std::size_t end = automation::InStr(valueStart, tag, ";");
    if (end == 0) return std::string(dflt);
    return std::string(tag.substr(valueStart - 1, end - valueStart));
}

std::string WithTagToken(std::string_view tag, std::string_view token, std::string_view value) {
    std::string result(tag);
    const std::string key = std::string(token) + "=";
    const std::size_t found = automation::InStr(result, key, automation::CompareMethod::Text);
    if (found != 0) {
        const std::size_t end = automation::InStr(found, result, ";");
        // The old entry goes together with its ";": writing PaneNum 3 into
        // "PaneNum=2;PaneMin=720;" erases 10 characters from offset 0 and ends as
        // "PaneMin=720;PaneNum=3;".
        if (end != 0) result.erase(found - 1, end - found + 1);
    }
    if (!result.ends_with(';')) result += ';';
    return result + key + std::string(value) + ";";
}

namespace {

// "PaneNum" as a 16-bit whole number; 0 when the text is none.
int paneNumberOf(const std::string& text) {
    if (text.empty()) return 0;
    try {
        return automation::Variant(text).toInt16();
    } catch (const automation::EngineError&) {
        return 0;
    }
}

// TagToken's dflt covers a missing entry; this fallback covers one that is there but does not
// convert to a number.
float singleOf(const std::string& text, float fallback) {
    try {
        return automation::Variant(text).toSingle();
    } catch (const automation::EngineError&) {
        return fallback;
    }
}

}  // namespace

std::vector<int> PaneLayout::LoadPanes(const std::vector<std::string>& tags) {
    Panes.assign(tags.size(), Pane{});
    std::vector<int> numbers(tags.size(), 0);
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const int number = paneNumberOf(TagToken(tags[i], "PaneNum", ""));
        // pane() indexes without a check, so the range is tested before it is called. Tags
        // numbered 1, 3 and 3 return 1, 3 and 0, and record 2 stays without a control.
        if (number < 1 || number > PaneCount() || pane(number).present) continue;
        Pane& record = pane(number);
        record.present = true;
        record.PaneMin = singleOf(TagToken(tags[i], "PaneMin", "0"), 0);
        record.PaneMax = singleOf(TagToken(tags[i], "PaneMax", "10000"), 10000);
        numbers[i] = number;
    }
    return numbers;
}

void PaneLayout::setAlong(TwipRect& rect, float size) const { (Vertical ? rect.height : rect.width) = size; }

void PaneLayout::setStart(TwipRect& rect, float value) const { (Vertical ? rect.top : rect.left) = value; }

// Example, stacked, SashSize 40, inner height 5000, two panes with minimum 720 now 2000 and 1000
// high: 4960 is free. Pass 1 gives 720 each and leaves 3520, pass 2 restores 2000 and 1000 and
// leaves 1960, and pass 3 adds that to the last pane, so the panes end at 2000 and 2960.
bool PaneLayout::ArrangePanes(float innerWidth, float innerHeight) {
    const auto visibleCount = std::count_if(Panes.begin(), Panes.end(), [&](const Pane& p) { return shown(p); });
    if (visibleCount == 0) return false;
    SashCount = static_cast<std::int32_t>(visibleCount) - 1;
    float free = (Vertical ? innerHeight : innerWidth) - static_cast<float>(SashCount) * SashSize;

    for (Pane& p : Panes) {  // pass 1: minimums
        if (!shown(p)) continue;
        p.Size = free < p.PaneMin ? free : p.PaneMin;
        free -= p.Size;
    }
    if (free > 0) {  // pass 2: current sizes, first to last
        for (Pane& p : Panes) {
            if (shown(p)) {
                float grow = along(p.rect) - p.Size;
                if (grow > free) grow = free;
                p.Size += grow;
                free -= grow;
            }
            if (free <= 0) break;
        }
    }
    if (free > 0) {  // pass 3: maximums, last to first
        for (auto it = Panes.rbegin(); it != Panes.rend(); ++it) {
            if (shown(*it)) {
                const float grow = it->PaneMax > free ? free : it->PaneMax;
                it->Size += grow;
                free -= grow;
            }
            if (free <= 0) break;
        }
    }

    SashPositions.assign(static_cast<std::size_t>(visibleCount), 0);
    float position = 0;
    std::size_t sash = 0;
    for (Pane& p : Panes) {
        if (!shown(p)) continue;
        // When the sashes alone are longer than the container, pass 1 gives the first pane a
        // negative Size. The rect must not be negative, but position below still adds the raw Size
        // so that the lengths sum up to the container's.
        const float size = std::max(p.Size, 0.0f);
        p.rect = Vertical ? TwipRect{0, position, innerWidth, size} : TwipRect{position, 0, size, innerHeight};
        position += p.Size + SashSize;
        // position is already past the sash, so half a sash back is its middle: after a first pane
        // of 2000 with SashSize 40 it is 2020. The last entry lies beyond the last pane and
        // SashAt, which stops at SashCount, does not reach it.
        SashPositions[sash++] = position - SashSize / 2;
    }
    return true;
}

int PaneLayout::SashAt(float x, float y, float width, float height) const {
    const float across = Vertical ? x : y;
    const float acrossLength = Vertical ? width : height;
    const float at = Vertical ? y : x;
    if (!(across > 0 && across < acrossLength)) return -1;
    for (std::int32_t k = 0; k < SashCount && static_cast<std::size_t>(k) < SashPositions.size(); ++k) {
        // Both edges are excluded: a sash with its middle at 2020 and size 40 is hit between 2000
        // and 2040, but not at either.
        const float low = SashPositions[static_cast<std::size_t>(k)] - SashSize / 2;
        const float high = SashPositions[static_cast<std::size_t>(k)] + SashSize / 2;
        if (at > low && at < high) return k;
    }
    return -1;
}

MousePointer PaneLayout::SashPointer(float x, float y, float width, float height) const {
    return SashAt(x, y, width, height) >= 0 ? SizingPointer() : MousePointer::Arrow;
}

bool PaneLayout::BeginDrag(float x, float y) {
    const float p = Vertical ? y : x;
    // SashAfter stops at the first visible pane that starts at or beyond the press, and SashBefore
    // trails it over visible panes only. With panes starting at 0 and 2040, a press at 2020 gives
    // 1 and 2.
    SashBefore = 1;
    SashAfter = 1;
    for (; SashAfter <= PaneCount(); ++SashAfter) {
        const Pane& candidate = pane(SashAfter);
        if (!shown(candidate)) continue;
        if (start(candidate.rect) >= p) break;
        SashBefore = SashAfter;
    }
    // A press before the first pane has no pane before it.
    if (SashAfter > PaneCount() || SashBefore == SashAfter || !shown(pane(SashBefore))) return false;
    Dragging = true;
    DragLast = p;
    DragSash(p);
    return true;
}

bool PaneLayout::DragSash(float p) {
    float d = p - DragLast;
    if (d == 0) return false;
    Pane& before = pane(SashBefore);
    Pane& after = pane(SashAfter);
    const float beforeSize = along(before.rect);
    const float afterSize = along(after.rect);
    if (d < 0) {
        if (beforeSize + d < before.PaneMin) d = before.PaneMin - beforeSize;
        if (afterSize - d > after.PaneMax) d = afterSize - after.PaneMax;
        // A pane already beyond its limit can turn d to zero or reverse its sign in the clamps
        // above; such a step is dropped.
        if (!(d < 0)) return false;
    } else {
        if (beforeSize + d > before.PaneMax) d = before.PaneMax - beforeSize;
        if (afterSize - d < after.PaneMin) d = afterSize - after.PaneMin;
        if (!(d > 0)) return false;
    }
    // What one pane gains the other loses, and the far end of the second stays put, so no further
    // pane has to move.
    setAlong(before.rect, beforeSize + d);
    setAlong(after.rect, afterSize - d);
    setStart(after.rect, start(after.rect) + d);
    DragLast = p;
    placeSashesAfterPanes();
    return true;
}

void PaneLayout::placeSashesAfterPanes() {
    std::size_t sash = 0;
    for (const Pane& p : Panes) {
        if (!shown(p) || sash >= SashPositions.size()) continue;
        SashPositions[sash++] = start(p.rect) + along(p.rect) + SashSize / 2;
    }
}

bool PaneLayout::EndDrag(float p) {
    if (!Dragging) return false;
    // DragSash does not look at Dragging, so the drag ends here even when the last step is
    // refused.
    Dragging = false;
    return DragSash(p);
}

}  // namespace tarnwick
