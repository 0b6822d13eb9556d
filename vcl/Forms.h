// Forms: windows built from a stored layout, shown modally as dialogs or
// non-modally as the main window.
#pragma once

#include <initializer_list>
#include <type_traits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vcl/Classes.h"
#include "vcl/FormLayout.h"
#include "vcl/Menus.h"
#include "vcl/Property.h"
#include "vcl/StdCtrls.h"
#include "vcl/SysUtils.h"
#include "vcl/WidgetSet.h"

class TForm : public TComponent {
public:
    // Builds the form and its components from layout, with their windows,
    // not yet shown. layout must outlive the form.
    explicit TForm(const TFormLayout& layout, TComponent* owner = nullptr);
    ~TForm() override;

    const char* ClassName() const override { return "TForm"; }

    void SetCaption(const std::string& value);
    Property<TForm, std::string, &TForm::SetCaption> Caption{this, {}};
    // Set while the form is shown modally, it ends the showing with that
    // result.
    void SetModalResult(const TModalResult& value);
    Property<TForm, TModalResult, &TForm::SetModalResult> ModalResult{this, mrNone};

    // As stored; fixed for the form's life.
    const TBorderStyle BorderStyle;
    const TBorderIcons BorderIcons;
    const TPosition Position;
    const int DesignedLeft, DesignedTop;
    const int ClientWidth, ClientHeight;
    const TColor Color;
    const TFont Font;
    TMainMenu* Menu = nullptr;

    // Shows the form modal to the application's other windows and waits
    // until it is closed: by a button that carries a modal result (that
    // result), by its cancel button or Esc (mrCancel), or by any other close
    // request, such as the title bar's close box (mrCancel). Once the program
    // has been asked to end, returns mrCancel at once.
    TModalResult ShowModal();
    bool Modal() const { return ShowingModally; }
    void Show();
    void Hide();
    bool Visible() const;
    // What the close box does: a modal form ends its showing with mrCancel;
    // the main window hides and ends the message loop; another form hides.
    void Close();

    // The form's rules for the keyboard, which each backend applies to its
    // windows. The controls that Tab visits, in their tab order (TabOrder 0
    // and up; of equal ones, the one made first); the others take no focus
    // from Tab.
    std::vector<TControl*> TabStops() const;
    // The button that Enter clicks and the one that Esc clicks: the first
    // marked Default, the first marked Cancel; null when there is none.
    TButton* DefaultButton() const;
    TButton* CancelButton() const;
    // Esc in the form: a click of the cancel button while it is shown; a
    // form without one (the main window, the About box) ignores it.
    void CancelKeyPressed();

    // The component of that name and class; raises Exception when the
    // layout holds no such component.
    template <class Component>
    Component* Find(std::string_view name) const;

    TFormPeer* Peer() const { return Window.get(); }

protected:
    // Names the form's event handlers, and binds each event of the stored
    // layout to the handler of its name. Every name the layout uses must be
    // published.
    template <class Form>
    void Publish(std::initializer_list<std::pair<const char*, void (Form::*)(TObject*)>> handlers);

private:
    void BindEvents(const std::vector<std::pair<std::string, TNotifyEvent>>& handlers);

    const TFormLayout& StoredLayout;
    std::unique_ptr<TFormPeer> Window;
    std::unique_ptr<TPeer> MenuWindow;
    bool ShowingModally = false;
};

template <class Component>
Component* TForm::Find(std::string_view name) const {
    auto* found = dynamic_cast<Component*>(FindComponent(name));
    if (found == nullptr) throw Exception("The form " + Name + " has no component " + std::string(name));
    return found;
}

template <class Form>
void TForm::Publish(std::initializer_list<std::pair<const char*, void (Form::*)(TObject*)>> handlers) {
    static_assert(std::is_base_of_v<TForm, Form>);
    std::vector<std::pair<std::string, TNotifyEvent>> bound;
    for (const auto& [name, method] : handlers) {
        auto* form = static_cast<Form*>(this);
        bound.emplace_back(name, [form, method = method](TObject* sender) { (form->*method)(sender); });
    }
    BindEvents(bound);
}
