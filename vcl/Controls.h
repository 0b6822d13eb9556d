// Controls: the components that sit on a form and have a window of their
// own. Positions are in the form's client coordinates, in pixels.
#pragma once

#include <memory>
#include <string>

#include "vcl/Classes.h"
#include "vcl/Graphics.h"
#include "vcl/Property.h"
#include "vcl/WidgetSet.h"

class TForm;

enum class TCursor { crDefault, crArrow, crHandPoint };

class TControl : public TComponent {
public:
    // Owned by the form, and placed on it.
    explicit TControl(TForm* form);
    ~TControl() override;

    TForm* Parent() const { return Form; }

    void SetLeft(const int& value);
    void SetTop(const int& value);
    void SetWidth(const int& value);
    void SetHeight(const int& value);
    void SetVisible(const bool& value);
    void SetCaption(const std::string& value);
    void SetFont(const TFont& value);
    void SetTabOrder(const int& value);

    Property<TControl, int, &TControl::SetLeft> Left{this, 0};
    Property<TControl, int, &TControl::SetTop> Top{this, 0};
    Property<TControl, int, &TControl::SetWidth> Width{this, 0};
    Property<TControl, int, &TControl::SetHeight> Height{this, 0};
    Property<TControl, bool, &TControl::SetVisible> Visible{this, true};
    Property<TControl, std::string, &TControl::SetCaption> Caption{this, {}};
    // The control's own font, used when ParentFont is false.
    Property<TControl, TFont, &TControl::SetFont> Font{this, {}};
    bool ParentFont = true;
    // The place in the order in which Tab visits the form's controls; -1:
    // Tab never stops here.
    Property<TControl, int, &TControl::SetTabOrder> TabOrder{this, -1};
    TCursor Cursor = TCursor::crDefault;

    TNotifyEvent OnClick;

    // The font the control shows its text in: its own, or the form's.
    const TFont& ShownFont() const;
    void SetBounds(int left, int top, int width, int height);
    // What a click on the control does: its OnClick.
    virtual void Click();

    // For the backend: a control that sizes itself to its content (a label
    // to its text, an image to its picture) takes the size its window
    // measured, without telling the window again.
    void AdjustSizeFromWindow(int width, int height);
    // Makes the control's window; the form calls it once, after building
    // every component from its stored layout.
    virtual void CreateHandle(TWidgetSet& widgets, TFormPeer& parent) = 0;
    TPeer* Peer() const { return Window.get(); }

protected:
    void Changed(TChange what);
    std::unique_ptr<TPeer> Window;

private:
    TForm* Form;
};
