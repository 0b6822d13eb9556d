// TButton and TBitBtn as push buttons; a bitmap button carries the glyph of
// its kind beside its caption.
#include "vcl/Buttons.h"
#include "vcl/EventDispatch.h"
#include "vcl/win32/Win32Glyphs.h"
#include "vcl/win32/Win32WidgetSet.h"

namespace vcl_win32 {

namespace {

// Clicks arrive from the form's WM_COMMAND handling through command().
class Win32Button : public Win32Control {
public:
    // The style gives the default button its look; Enter reaches it through the id the form sets
    // in applyTabOrder().
    Win32Button(TButton& button, Win32Form& form)
        : Win32Control(button, form, "BUTTON", button.Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), Button(button) {}

    bool command(WORD code) override {
        // False lets the form pass other notifications on to the default dialog handling.
        if (code != BN_CLICKED) return false;
        run_event_handler([this] { Button.Click(); });
        return true;
    }

protected:
    TButton& Button;
};

class Win32BitBtn : public Win32Button {
public:
    Win32BitBtn(TBitBtn& button, Win32Form& form) : Win32Button(button, form) {
        // The base constructor has already made the window, so it can take the image now. A kind
        // without a glyph stays a plain button.
        if (HBITMAP glyph = glyph_for(button.Kind()))
            SendMessageA(Window, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(glyph));
    }
};

}  // namespace

std::unique_ptr<TPeer> Win32WidgetSet::CreateButton(TButton& button, TFormPeer& parent) {
    return std::make_unique<Win32Button>(button, form_window(parent));
}

std::unique_ptr<TPeer> Win32WidgetSet::CreateBitBtn(TBitBtn& button, TFormPeer& parent) {
    return std::make_unique<Win32BitBtn>(button, form_window(parent));
}

}  // namespace vcl_win32
