// TMemo as a read-only multi-line EDIT that holds the text only while it is
// shown: the lines live in the component, and a hidden memo lays out none.
#include <string>

#include "vcl/StdCtrls.h"
#include "vcl/win32/Win32WidgetSet.h"

namespace vcl_win32 {

namespace {

class Win32Memo : public Win32Control {
public:
    Win32Memo(TMemo& memo, Win32Form& form)
        : Win32Control(memo, form, "EDIT", ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | WS_VSCROLL, WS_EX_CLIENTEDGE),
          Memo(memo) {
        refill();
    }

protected:
    void changed(TChange what) override {
        if (what == TChange::Lines || what == TChange::Visible) refill();
    }

private:
    void refill() {
        if (!Memo.Visible) {
            SetWindowTextA(Window, "");
            return;
        }
        std::string text;
        for (int i = 0; i < Memo.Lines.Count(); ++i) {
            if (i != 0) text += "\r\n";
            text += Memo.Lines[i];
        }
        SetWindowTextA(Window, text.c_str());
    }

    TMemo& Memo;
};

}  // namespace

std::unique_ptr<TPeer> Win32WidgetSet::CreateMemo(TMemo& memo, TFormPeer& parent) {
    return std::make_unique<Win32Memo>(memo, form_window(parent));
}

}  // namespace vcl_win32
