// The standard controls: labels, push buttons, drop-down lists, multi-line
// texts and scroll bars.
#pragma once

#include <cstdint>
#include <string>

#include "vcl/Controls.h"

// What a modal showing ended with.
using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;

// A text on the form. With AutoSize (the default) it takes the size of its
// text, keeping its top-left corner. A click on it is its OnClick.
class TLabel : public TControl {
public:
    explicit TLabel(TForm* form) : TControl(form) {}
    const char* ClassName() const override { return "TLabel"; }
    void CreateHandle(TWidgetSet& widgets, TFormPeer& parent) override;

    bool AutoSize = true;
};

// A push button. Clicked, it sets its form's ModalResult to its own (when
// that is not mrNone), then runs OnClick. The form's default button is the
// one Enter clicks; its cancel button the one Esc clicks.
class TButton : public TControl {
public:
    explicit TButton(TForm* form) : TControl(form) {}
    const char* ClassName() const override { return "TButton"; }
    void CreateHandle(TWidgetSet& widgets, TFormPeer& parent) override;
    void Click() override;

    bool Default = false;
    bool Cancel = false;
    TModalResult ModalResult = mrNone;
};

enum class TComboBoxStyle { csDropDown, csDropDownList };

// A list of entries of which one can be selected. As a drop-down list
// (csDropDownList) the user can only pick an entry, not type a text.
class TComboBox : public TControl {
public:
    explicit TComboBox(TForm* form);
    const char* ClassName() const override { return "TComboBox"; }
    void CreateHandle(TWidgetSet& widgets, TFormPeer& parent) override;

    // -1: none selected. An index outside the entries selects none.
    void SetItemIndex(const int& index);
    Property<TComboBox, int, &TComboBox::SetItemIndex> ItemIndex{this, -1};
    TStrings Items;
    TComboBoxStyle Style = TComboBoxStyle::csDropDownList;
    int ItemHeight = 13;
    // The text the box shows: the selected entry's; empty with none.
    std::string Text() const;

    TNotifyEvent OnChange;
    // For the backend: the user picked entry index.
    void SelectFromWindow(int index);
};

// A multi-line text. Its lines live here, in Lines; a hidden memo's window
// is not kept up to date, so adding lines to it costs only the lines.
class TMemo : public TControl {
public:
    explicit TMemo(TForm* form);
    const char* ClassName() const override { return "TMemo"; }
    void CreateHandle(TWidgetSet& widgets, TFormPeer& parent) override;

    TStrings Lines;
};

enum class TScrollBarKind { sbHorizontal, sbVertical };

// A scroll bar with a position between Min and Max. Setting the position
// clamps it to Min..Max; a position that differs from the present one
// changes it and runs OnChange. The user moves it by SmallChange (arrows,
// arrow keys), LargeChange (trough, page keys), to Min and Max (Home, End),
// and by dragging the thumb, each new position an OnChange.
class TScrollBar : public TControl {
public:
    explicit TScrollBar(TForm* form) : TControl(form) {}
    const char* ClassName() const override { return "TScrollBar"; }
    void CreateHandle(TWidgetSet& widgets, TFormPeer& parent) override;

    void SetPosition(const int& value);
    void SetMin(const int& value);
    void SetMax(const int& value);
    Property<TScrollBar, int, &TScrollBar::SetPosition> Position{this, 0};
    Property<TScrollBar, int, &TScrollBar::SetMin> Min{this, 0};
    Property<TScrollBar, int, &TScrollBar::SetMax> Max{this, 100};
    TScrollBarKind Kind = TScrollBarKind::sbHorizontal;
    int PageSize = 0;
    int SmallChange = 1;
    int LargeChange = 1;

    TNotifyEvent OnChange;
    // For the backend: the user moved the bar to position.
    void ScrollFromWindow(int position);

private:
    void Move(int position, bool tellWindow);
};
