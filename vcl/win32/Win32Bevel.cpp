// TBevel as an owner-drawn STATIC: an etched edge (lowered) or a bump
// (raised), around the rectangle or along its top.
#include "vcl/ExtCtrls.h"
#include "vcl/win32/Win32WidgetSet.h"

namespace vcl_win32 {

namespace {

class Win32Bevel : public Win32Control {
public:
    Win32Bevel(TBevel& bevel, Win32Form& form) : Win32Control(bevel, form, "STATIC", SS_OWNERDRAW), Bevel(bevel) {}

    bool draw(const DRAWITEMSTRUCT& item) override {
        RECT area = item.rcItem;
        // The face first: the controls inside the frame lie above it.
        FillRect(item.hDC, &area, GetSysColorBrush(COLOR_BTNFACE));
        const UINT edge = Bevel.Style == TBevelStyle::bsLowered ? EDGE_ETCHED : EDGE_BUMP;
        UINT sides = BF_RECT;
        if (Bevel.Shape == TBevelShape::bsTopLine) sides = BF_TOP;
        if (Bevel.Shape == TBevelShape::bsBox) {
            DrawEdge(item.hDC, &area, Bevel.Style == TBevelStyle::bsLowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER,
                     BF_RECT);
            return true;
        }
        DrawEdge(item.hDC, &area, edge, sides);
        return true;
    }

private:
    TBevel& Bevel;
};

}  // namespace

std::unique_ptr<TPeer> Win32WidgetSet::CreateBevel(TBevel& bevel, TFormPeer& parent) {
    return std::make_unique<Win32Bevel>(bevel, form_window(parent));
}

}  // namespace vcl_win32
