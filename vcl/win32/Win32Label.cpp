// TLabel as a STATIC control that fits its text, is drawn on the form's
// face in its font's colour, and reports clicks (SS_NOTIFY).
#include "vcl/StdCtrls.h"
#include "vcl/EventDispatch.h"
#include "vcl/win32/Win32Fonts.h"
#include "vcl/win32/Win32WidgetSet.h"

namespace vcl_win32 {

namespace {

class Win32Label : public Win32Control {
public:
    // Fits once here, because changed() answers only to later changes.
    Win32Label(TLabel& label, Win32Form& form)
        : Win32Control(label, form, "STATIC", SS_LEFT | SS_NOTIFY), Label(label) {
        fit();
    }

    bool command(WORD code) override {
        if (code != STN_CLICKED) return false;
        run_event_handler([this] { Label.Click(); });
        return true;
    }

    // The text's background colour and the brush are the same, so no box shows behind the letters.
    // The brush belongs to the system and must not be deleted.
    HBRUSH colours(HDC dc) override {
        SetTextColor(dc, colour_of(Label.ShownFont().Color));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return GetSysColorBrush(COLOR_BTNFACE);
    }

protected:
    void changed(TChange what) override {
        if (what == TChange::Caption || what == TChange::Font) fit();
    }

private:
    void fit() {
        if (!Label.AutoSize) return;
        HDC dc = GetDC(Window);
        // A DC from GetDC starts with the system's default font, so the label's own must be
        // selected or the measured size would be wrong.
        HGDIOBJ old = SelectObject(dc, font());
        RECT text{0, 0, 0, 0};
        // DT_CALCRECT draws nothing and only widens the empty rectangle to the text's extent,
        // which becomes the label's size.
        DrawTextA(dc, Label.Caption().c_str(), -1, &text, DT_CALCRECT | DT_LEFT | DT_SINGLELINE);
        SelectObject(dc, old);
        ReleaseDC(Window, dc);
        Label.AdjustSizeFromWindow(text.right - text.left, text.bottom - text.top);
        place();
    }

    TLabel& Label;
};

}  // namespace

std::unique_ptr<TPeer> Win32WidgetSet::CreateLabel(TLabel& label, TFormPeer& parent) {
    return std::make_unique<Win32Label>(label, form_window(parent));
}

}  // namespace vcl_win32
