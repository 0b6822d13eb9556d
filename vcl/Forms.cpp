/*
 * Builds a form from its stored layout and runs its life on screen. The constructor makes the
 * components, hangs menu items on their menus and only then creates the windows; BindEvents later
 * connects the layout's handler names to functions. ShowModal waits in the window's RunModal until
 * SetModalResult ends it, so buttons and Close finish a dialog by setting ModalResult.
 * ShowingModally tells both of them whether such a wait is going on.
 */
#include "vcl/Forms.h"

#include "vcl/Application.h"

#include <algorithm>

namespace {

// Gives null for the two menu kinds, which are not controls. The constructor handles those before
// it calls this, since it uses the result unchecked. The form owns the new control through its
// constructor argument.
TControl* make_control(TComponentKind kind, TForm* form) {
    switch (kind) {
    case TComponentKind::Label: return new TLabel(form);
    case TComponentKind::Button: return new TButton(form);
    case TComponentKind::BitBtn: return new TBitBtn(form);
    case TComponentKind::Bevel: return new TBevel(form);
    case TComponentKind::Image: return new TImage(form);
    case TComponentKind::ComboBox: return new TComboBox(form);
    case TComponentKind::ScrollBar: return new TScrollBar(form);
    case TComponentKind::Memo: return new TMemo(form);
    case TComponentKind::MainMenu:
    case TComponentKind::MenuItem: break;
    }
    return nullptr;
}

// What every control takes from its layout, then what its kind takes.
void apply_layout(TControl& control, const TComponentLayout& c) {
    control.SetBounds(c.Left, c.Top, c.Width, c.Height);
    control.Caption = c.Caption;
    control.Visible = c.Visible;
    control.TabOrder = c.TabOrder;
    // Assigned only when the layout has a font: SetFont clears ParentFont, so copying a default
    // here would cut the control off from the form's font.
    if (c.Font) control.Font = *c.Font;
    control.Cursor = c.Cursor;

    if (auto* button = dynamic_cast<TButton*>(&control)) {
        button->ModalResult = c.ModalResult;
        button->Default = c.Default;
    }
    if (auto* bitbtn = dynamic_cast<TBitBtn*>(&control)) bitbtn->SetKind(c.BitBtnKind);
    if (auto* box = dynamic_cast<TComboBox*>(&control)) {
        box->Style = c.ComboStyle;
        box->ItemHeight = c.ItemHeight;
        box->Items.Assign(c.Items);
    }
    if (auto* memo = dynamic_cast<TMemo*>(&control)) memo->Lines.Assign(c.Items);
    if (auto* bar = dynamic_cast<TScrollBar*>(&control)) {
        bar->Kind = c.ScrollKind;
        bar->Min = c.Min;
        bar->Max = c.Max;
        bar->Position = c.Position;
        bar->PageSize = c.PageSize;
        bar->SmallChange = c.SmallChange;
        bar->LargeChange = c.LargeChange;
    }
    if (auto* bevel = dynamic_cast<TBevel*>(&control)) {
        bevel->Shape = c.Shape;
        bevel->Style = c.Style;
    }
    if (auto* image = dynamic_cast<TImage*>(&control)) image->Picture = c.Picture;
}

}  // namespace

TForm::TForm(const TFormLayout& layout, TComponent* owner)
    : TComponent(owner),
      BorderStyle(layout.BorderStyle),
      BorderIcons(layout.BorderIcons),
      Position(layout.Position),
      DesignedLeft(layout.Left),
      DesignedTop(layout.Top),
      ClientWidth(layout.ClientWidth),
      ClientHeight(layout.ClientHeight),
      Color(layout.Color),
      Font(layout.Font),
      StoredLayout(layout) {
    Name = layout.Name;
    Caption.Value = layout.Caption;

    for (const TComponentLayout& c : layout.Components) {
        TComponent* made = nullptr;
        if (c.Kind == TComponentKind::MainMenu) {
            made = new TMainMenu(this);
        } else if (c.Kind == TComponentKind::MenuItem) {
            auto* item = new TMenuItem(this);
            item->Caption = c.Caption;
            made = item;
        } else {
            TControl* control = make_control(c.Kind, this);
            apply_layout(*control, c);
            made = control;
        }
        made->Name = c.Name;
    }
    // Menu items hang on their menus once all of them exist.
    for (const TComponentLayout& c : layout.Components) {
        // A second pass, because an item may come before its parent in the layout. The parent is
        // the menu bar or another item; Find raises Exception when it is neither. Items are
        // appended in layout order.
        if (c.Kind != TComponentKind::MenuItem) continue;
        auto* item = Find<TMenuItem>(c.Name);
        if (auto* bar = dynamic_cast<TMainMenu*>(FindComponent(c.Parent)))
            bar->Items.push_back(item);
        else
            Find<TMenuItem>(c.Parent)->Items.push_back(item);
    }
    if (!layout.Menu.empty()) Menu = Find<TMainMenu>(layout.Menu);

    // Windows come last, when the components hold their layout values and the menu is complete.
    // The form's own window is first, as the controls and the menu bar are created in it.
    TWidgetSet& widgets = WidgetSet();
    Window = widgets.CreateForm(*this);
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* control = dynamic_cast<TControl*>(Components(i))) control->CreateHandle(widgets, *Window);
    if (Menu != nullptr) MenuWindow = widgets.CreateMainMenu(*Menu, *Window);
    // Sent once the controls have their windows, since the tab order concerns them together.
    Window->Changed(TChange::TabOrder);
}

std::vector<TControl*> TForm::TabStops() const {
    std::vector<TControl*> stops;
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* control = dynamic_cast<TControl*>(Components(i)); control && control->TabOrder >= 0)
            stops.push_back(control);
    // The sort is stable so that equal numbers keep the order of making: A with 2, B with 0 and C
    // with 0 give B, C, A.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const TControl* a, const TControl* b) { return a->TabOrder < b->TabOrder; });
    return stops;
}

TButton* TForm::DefaultButton() const {
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* button = dynamic_cast<TButton*>(Components(i)); button && button->Default) return button;
    return nullptr;
}

TButton* TForm::CancelButton() const {
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* button = dynamic_cast<TButton*>(Components(i)); button && button->Cancel) return button;
    return nullptr;
}

void TForm::CancelKeyPressed() {
    // Only the first button marked Cancel counts; while it is hidden, Esc does nothing, even if a
    // second one is shown.
    if (TButton* cancel = CancelButton(); cancel != nullptr && cancel->Visible) cancel->Click();
}

// The menu bar's and the components' windows go before the form window they were created in. Left
// to the base class, the components would be destroyed after the Window member had already gone.
TForm::~TForm() {
    MenuWindow.reset();
    DestroyComponents();
    Window.reset();
}

// Reads the stored layout again, after construction, and raises Exception for a name that is not
// among the handlers. Menu items are tried first for OnClick because Find<TControl> would not
// accept them.
void TForm::BindEvents(const std::vector<std::pair<std::string, TNotifyEvent>>& handlers) {
    auto handler = [&](const std::string& name) -> TNotifyEvent {
        for (const auto& [published, event] : handlers)
            if (published == name) return event;
        throw Exception("The form " + Name + " publishes no handler " + name);
    };
    for (const TComponentLayout& c : StoredLayout.Components) {
        if (!c.OnClick.empty()) {
            if (auto* item = dynamic_cast<TMenuItem*>(FindComponent(c.Name)))
                item->OnClick = handler(c.OnClick);
            else
                Find<TControl>(c.Name)->OnClick = handler(c.OnClick);
        }
        if (!c.OnChange.empty()) {
            if (auto* bar = dynamic_cast<TScrollBar*>(FindComponent(c.Name)))
                bar->OnChange = handler(c.OnChange);
            else
                Find<TComboBox>(c.Name)->OnChange = handler(c.OnChange);
        }
    }
}

void TForm::SetCaption(const std::string& value) {
    Caption.Value = value;
    if (Window) Window->Changed(TChange::Caption);
}

void TForm::SetModalResult(const TModalResult& value) {
    ModalResult.Value = value;
    // The result is stored before the wait ends, so ShowModal finds it when RunModal returns.
    // Setting mrNone leaves the dialog open.
    if (ShowingModally && value != mrNone) Window->EndModal();
}

TModalResult TForm::ShowModal() {
    if (Application != nullptr && Application->CloseRequested()) return mrCancel;
    // Clears the result of an earlier showing, which would otherwise be returned if this one ended
    // without setting any.
    ModalResult.Value = mrNone;
    ShowingModally = true;
    if (Application != nullptr) Application->ModalStarted(this);
    // A destructor does the tidying, so it also happens when RunModal throws. The return value is
    // worked out before it runs.
    struct Ended {
        TForm* form;
        ~Ended() {
            form->ShowingModally = false;
            if (Application != nullptr) Application->ModalEnded(form);
            form->Window->Hide();
        }
    } ended{this};
    Window->RunModal();
    // A wait that ended with no result counts as cancelled.
    return ModalResult == mrNone ? mrCancel : ModalResult();
}

void TForm::Show() { Window->Show(); }

void TForm::Hide() { Window->Hide(); }

bool TForm::Visible() const { return Window->IsShowing(); }

void TForm::Close() {
    if (ShowingModally) {
        // The assignment goes through SetModalResult, which ends the wait; ShowModal then hides
        // the window itself.
        ModalResult = mrCancel;
        return;
    }
    Hide();
    if (Application != nullptr && Application->MainForm() == this) Application->Terminate();
}
