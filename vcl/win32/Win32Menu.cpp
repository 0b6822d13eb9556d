// TMainMenu as the form's menu bar: a popup menu for each menu on it, a
// command for each item.
#include "vcl/Menus.h"
#include "vcl/win32/Win32Form.h"
#include "vcl/win32/Win32WidgetSet.h"

namespace vcl_win32 {

namespace {

// Calls itself for an item that has items of its own: that one becomes a nested popup and gets no
// command identifier. An item without any gets its identifier from the form's adoptCommand. An
// empty list gives an empty popup.
HMENU popup_of(const std::vector<TMenuItem*>& items, Win32Form& form) {
    HMENU menu = CreatePopupMenu();
    for (TMenuItem* item : items) {
        if (!item->Items.empty())
            AppendMenuA(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup_of(item->Items, form)),
                        item->Caption.c_str());
        else
            AppendMenuA(menu, MF_STRING, static_cast<UINT_PTR>(form.adoptCommand(item)), item->Caption.c_str());
    }
    return menu;
}

class Win32MainMenu : public TPeer, public Win32Peer {
public:
    Win32MainMenu(TMainMenu& menu, Win32Form& form) : Form(form), Bar(CreateMenu()) {
        for (TMenuItem* top : menu.Items)
            AppendMenuA(Bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup_of(top->Items, form)),
                        top->Caption.c_str());
        // The bar must be on the window before menuBarSet makes room for it.
        SetMenu(form.handle(), Bar);
        form.menuBarSet();
    }
    ~Win32MainMenu() override {
        // Detached first, because a window destroys the menu it still has when it is destroyed
        // itself. DestroyMenu then takes the nested popups along, which is why their handles are
        // not kept.
        SetMenu(Form.handle(), nullptr);
        DestroyMenu(Bar);
    }

    HWND handle() const override { return Form.handle(); }
    HMENU menu() const { return Bar; }
    void Changed(TChange) override {}

private:
    Win32Form& Form;
    HMENU Bar;
};

}  // namespace

std::unique_ptr<TPeer> Win32WidgetSet::CreateMainMenu(TMainMenu& menu, TFormPeer& parent) {
    return std::make_unique<Win32MainMenu>(menu, form_window(parent));
}

}  // namespace vcl_win32
