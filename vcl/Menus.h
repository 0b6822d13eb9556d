// A form's menu bar: menus and the items in them.
#pragma once

#include <string>
#include <vector>

#include "vcl/Classes.h"

class TForm;

// An entry of a menu; with items of its own it is a menu (or submenu).
class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner) : TComponent(owner) {}
    const char* ClassName() const override { return "TMenuItem"; }

    std::string Caption;
    std::vector<TMenuItem*> Items;
    TNotifyEvent OnClick;

    virtual void Click();
};

// The menu bar; its items are the menus on it.
class TMainMenu : public TComponent {
public:
    explicit TMainMenu(TComponent* owner) : TComponent(owner) {}
    const char* ClassName() const override { return "TMainMenu"; }

    std::vector<TMenuItem*> Items;
};
