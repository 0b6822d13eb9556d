// A property as the framework's components have them: read like a value,
// and assigned through the component's setter, which may clamp the value,
// tell the backend and fire an event.
//
//   ScrollBarSpeed->Position = 5;      // runs TScrollBar::SetPosition(5)
//   int factor = ScrollBarSpeed->Position;
#pragma once

#include <utility>

template <class Host, class T, void (Host::*Write)(const T&)>
class Property {
public:
    Property(Host* host, T initial) : Owner(host), Value(std::move(initial)) {}
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;

    operator const T&() const { return Value; }
    const T& operator()() const { return Value; }
    const T* operator->() const { return &Value; }

    Property& operator=(const T& value) {
        (Owner->*Write)(value);
        return *this;
    }

    friend bool operator==(const Property& a, const T& b) { return a.Value == b; }

private:
    friend Host;
    Host* Owner;
    T Value;
};
