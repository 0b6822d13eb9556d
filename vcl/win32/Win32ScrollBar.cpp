// TScrollBar as a SCROLLBAR control: its arrows, trough and keys (arrows,
// Page Up and Down, Home and End) come to the form as WM_HSCROLL, which
// moves the component; dragging the thumb moves it at every new position.
#include "vcl/EventDispatch.h"
#include "vcl/StdCtrls.h"
#include "vcl/win32/Win32WidgetSet.h"

namespace vcl_win32 {

namespace {

class Win32ScrollBar : public Win32Control {
public:
    Win32ScrollBar(TScrollBar& bar, Win32Form& form)
        : Win32Control(bar, form, "SCROLLBAR", bar.Kind == TScrollBarKind::sbHorizontal ? SBS_HORZ : SBS_VERT),
          Bar(bar) {
        show();
    }

    bool scroll(int code) override {
        int position = Bar.Position;
        switch (code) {
        case SB_LINELEFT: position -= Bar.SmallChange; break;
        case SB_LINERIGHT: position += Bar.SmallChange; break;
        case SB_PAGELEFT: position -= Bar.LargeChange; break;
        case SB_PAGERIGHT: position += Bar.LargeChange; break;
        case SB_LEFT: position = Bar.Min; break;
        case SB_RIGHT: position = Bar.Max; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            SCROLLINFO info{sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
            GetScrollInfo(Window, SB_CTL, &info);
            position = info.nTrackPos;
            break;
        }
        default: return true;  // SB_ENDSCROLL
        }
        run_event_handler([this, position] { Bar.ScrollFromWindow(position); });
        SetScrollPos(Window, SB_CTL, Bar.Position, TRUE);
        return true;
    }

protected:
    void changed(TChange what) override {
        if (what == TChange::Range || what == TChange::Position) show();
    }

private:
    void show() {
        SCROLLINFO info{sizeof info,
                        SIF_RANGE | SIF_PAGE | SIF_POS,
                        Bar.Min,
                        Bar.Max,
                        static_cast<UINT>(Bar.PageSize),
                        Bar.Position,
                        0};
        SetScrollInfo(Window, SB_CTL, &info, TRUE);
    }

    TScrollBar& Bar;
};

}  // namespace

std::unique_ptr<TPeer> Win32WidgetSet::CreateScrollBar(TScrollBar& bar, TFormPeer& parent) {
    return std::make_unique<Win32ScrollBar>(bar, form_window(parent));
}

}  // namespace vcl_win32
