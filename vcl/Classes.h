// The framework's base classes: objects, notify events, string lists and
// components that own components.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TObject {
public:
    virtual ~TObject() = default;
    // The work an object has to do before it goes, apart from the freeing
    // of its parts: a destructor that has such work calls it, and the
    // application calls it alone for a process that must end at once
    // (TApplication::EndSession). It must be safe to call twice.
    virtual void BeforeDestruction() {}
};

// An event handler: called with the object that raised the event.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// An ordered list of texts (a combo box's entries, a memo's lines). Changes
// are announced through OnChange, which is how a component's window learns
// of them.
class TStrings {
public:
    TStrings() = default;
    TStrings(const TStrings&) = delete;
    TStrings& operator=(const TStrings&) = delete;

    int Count() const { return static_cast<int>(Lines.size()); }
    const std::string& operator[](int index) const { return Lines.at(static_cast<std::size_t>(index)); }
    // Adds a line at the end and gives its index.
    int Add(std::string line);
    void Delete(int index);
    void Clear();
    void Assign(const std::vector<std::string>& lines);
    // The first line equal to text, ignoring the case of ASCII letters; -1
    // when none is.
    int IndexOfIgnoringCase(std::string_view text) const;
    // The lines joined with line ends, as a multi-line text shows them.
    std::string Text() const;

    // At most this many lines are kept: adding beyond it drops the oldest.
    // 0 means no limit.
    void SetLimit(std::size_t lines);
    std::size_t Limit() const { return MaxLines; }

    std::function<void()> OnChange;

private:
    void Changed();

    std::deque<std::string> Lines;
    std::size_t MaxLines = 0;
};

// A component: named, owned by another component (its owner destroys it),
// and owner of its own components in the order they were added.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    std::string Name;
    TComponent* Owner() const { return OwnerComponent; }

    // The framework's own class name of the component ("TLabel").
    virtual const char* ClassName() const = 0;

    int ComponentCount() const { return static_cast<int>(Owned.size()); }
    TComponent* Components(int index) const { return Owned.at(static_cast<std::size_t>(index)); }
    // The owned component of that name; null when there is none.
    TComponent* FindComponent(std::string_view name) const;

protected:
    // Destroys the owned components now, the last made first. A component
    // whose parts hang on its own window calls it before that window goes.
    void DestroyComponents();

private:
    TComponent* OwnerComponent;
    std::vector<TComponent*> Owned;
};
