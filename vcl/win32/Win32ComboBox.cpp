// TComboBox as a COMBOBOX; a drop-down list is CBS_DROPDOWNLIST. The
// control's height is that of its closed field; the list below it gets room
// for every entry.
#include <algorithm>

#include "vcl/EventDispatch.h"
#include "vcl/StdCtrls.h"
#include "vcl/win32/Win32WidgetSet.h"

namespace vcl_win32 {

namespace {

DWORD style_of(const TComboBox& box) {
    return (box.Style == TComboBoxStyle::csDropDownList ? CBS_DROPDOWNLIST : CBS_DROPDOWN) | WS_VSCROLL;
}

class Win32ComboBox : public Win32Control {
public:
    Win32ComboBox(TComboBox& box, Win32Form& form) : Win32Control(box, form, "COMBOBOX", style_of(box)), Box(box) {
        // The entries, and the closed field at the stored height: the
        // border takes three pixels above and below the selection field.
        SendMessageA(Window, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), std::max(1, box.Height - 6));
        SendMessageA(Window, CB_SETITEMHEIGHT, 0, box.ItemHeight);
        showItems();
        place();
    }

    bool command(WORD code) override {
        if (code != CBN_SELCHANGE) return false;
        const int index = static_cast<int>(SendMessageA(Window, CB_GETCURSEL, 0, 0));
        run_event_handler([this, index] { Box.SelectFromWindow(index); });
        return true;
    }

protected:
    void changed(TChange what) override {
        if (what == TChange::Items) showItems();
        if (what == TChange::ItemIndex) SendMessageA(Window, CB_SETCURSEL, static_cast<WPARAM>(Box.ItemIndex), 0);
    }

private:
    void showItems() {
        SendMessageA(Window, CB_RESETCONTENT, 0, 0);
        for (int i = 0; i < Box.Items.Count(); ++i)
            SendMessageA(Window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Box.Items[i].c_str()));
        SendMessageA(Window, CB_SETCURSEL, static_cast<WPARAM>(Box.ItemIndex), 0);
    }

    // The window reaches down over the dropped list.
    void place() {
        const int listHeight = std::max(1, Box.Items.Count()) * Box.ItemHeight + 2;
        SetWindowPos(Window, nullptr, Box.Left, Box.Top, Box.Width, Box.Height + listHeight,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }

    TComboBox& Box;
};

}  // namespace

std::unique_ptr<TPeer> Win32WidgetSet::CreateComboBox(TComboBox& box, TFormPeer& parent) {
    return std::make_unique<Win32ComboBox>(box, form_window(parent));
}

}  // namespace vcl_win32
