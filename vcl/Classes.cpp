/*
 * Keeps a list of text lines that reports its changes, and a tree of components that own one
 * another. Edits to the lines end in Changed, which calls OnChange if it is set, and a limit drops
 * the oldest lines from the front. A component joins its owner's list when constructed and leaves
 * it when destroyed, so deleting an owner deletes what it owns.
 */
#include "vcl/Classes.h"

#include <algorithm>

namespace {

bool same_ignoring_case(std::string_view a, std::string_view b) {
    // Only A to Z are folded, whatever the locale; other bytes must match exactly.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

int TStrings::Add(std::string line) {
    Lines.push_back(std::move(line));
    // With a limit of 3 and three lines held, a fourth pushes out the first and Add returns 2; the
    // indexes of the remaining lines drop by one.
    if (MaxLines != 0)
        while (Lines.size() > MaxLines) Lines.pop_front();
    Changed();
    return Count() - 1;
}

void TStrings::Delete(int index) {
    // The index must lie between 0 and Count() - 1, as erase does not check it.
    Lines.erase(Lines.begin() + static_cast<std::ptrdiff_t>(index));
    Changed();
}

void TStrings::Clear() {
    if (Lines.empty()) return;
    Lines.clear();
    Changed();
}

void TStrings::Assign(const std::vector<std::string>& lines) {
    Lines.assign(lines.begin(), lines.end());
    if (MaxLines != 0)
        while (Lines.size() > MaxLines) Lines.pop_front();
    Changed();
}

int TStrings::IndexOfIgnoringCase(std::string_view text) const {
    for (std::size_t i = 0; i < Lines.size(); ++i)
        if (same_ignoring_case(Lines[i], text)) return static_cast<int>(i);
    return -1;
}

std::string TStrings::Text() const {
    std::string text;
    for (std::size_t i = 0; i < Lines.size(); ++i) {
        if (i != 0) text += '\n';
        text += Lines[i];
    }
    return text;
}

void TStrings::SetLimit(std::size_t lines) {
    MaxLines = lines;
    if (MaxLines != 0 && Lines.size() > MaxLines) {
        while (Lines.size() > MaxLines) Lines.pop_front();
        Changed();
    }
}

void TStrings::Changed() {
    if (OnChange) OnChange();
}

TComponent::TComponent(TComponent* owner) : OwnerComponent(owner) {
    if (owner != nullptr) owner->Owned.push_back(this);
}

TComponent::~TComponent() {
    // Done while Owned still exists, since each child's destructor edits that list.
    DestroyComponents();
    if (OwnerComponent != nullptr) {
        auto& siblings = OwnerComponent->Owned;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

void TComponent::DestroyComponents() {
    // Each takes itself off the list as it goes.
    while (!Owned.empty()) delete Owned.back();
}

TComponent* TComponent::FindComponent(std::string_view name) const {
    // Searches direct children only, in the order they were created.
    for (TComponent* c : Owned)
        if (c->Name == name) return c;
    return nullptr;
}
