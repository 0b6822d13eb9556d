// The main window as stored: the scaling scroll bar under its label, the
// picture, the menu, and the hidden trace memo and buttons.
#include "app/MainFormLayout.h"

#include "resources/Pictures.h"

// Built at the first call and kept until the program ends, so the reference stays valid. Names tie
// the table to TMainForm: its constructor finds the components by Name and publishes handlers
// under the OnClick and OnChange texts, so a rename must be made in both places. Parents go by
// name too, which lets Settings1 stand before its parent Menu1. The hidden controls must stay,
// since the constructor looks them up and Memo1 takes the trace lines. The scroll bar's 1 to 10 is
// also the range of the scale: a stored 25 ends at 10. Designated initializers must keep the order
// in which the fields are declared.
const TFormLayout& main_form_layout() {
    using K = TComponentKind;
    // The table is laid out by hand, one component to a line or two.
    // clang-format off
    static const TFormLayout layout{
        .Name = "MainForm",
        .Caption = "Penrelay",
        .BorderStyle = TBorderStyle::bsSingle,
        .BorderIcons = biSystemMenu | biMinimize,
        .Position = TPosition::poDesigned,
        .Left = 473,
        .Top = 257,
        .ClientWidth = 252,
        .ClientHeight = 101,
        .Color = TColor::clBtnFace,
        .Font = {.Name = "MS Sans Serif", .Height = 11},
        .Menu = "MainMenu1",
        .Components = {
            {.Kind = K::Button, .Name = "ButtonLoop", .Left = 8, .Top = 8, .Width = 25, .Height = 9,
             .Caption = "Start", .Visible = false, .TabOrder = 0, .OnClick = "ButtonLoopClick"},
            {.Kind = K::Memo, .Name = "Memo1", .Left = 88, .Top = 88, .Width = 65, .Height = 9,
             .Visible = false, .TabOrder = 1, .Items = {"M", "e", "m", "o", "1"}},
            {.Kind = K::Button, .Name = "ButtonClear", .Left = 24, .Top = 88, .Width = 57, .Height = 9,
             .Caption = "ButtonClear", .Visible = false, .TabOrder = 2, .OnClick = "ButtonClearClick"},
            {.Kind = K::ScrollBar, .Name = "ScrollBarSpeed", .Left = 24, .Top = 64, .Width = 201, .Height = 17,
             .TabOrder = 3, .ScrollKind = TScrollBarKind::sbHorizontal, .Min = 1, .Max = 10, .Position = 1,
             .PageSize = 0, .SmallChange = 1, .LargeChange = 1, .OnChange = "ScrollBarSpeedChange"},
            {.Kind = K::MainMenu, .Name = "MainMenu1"},
            {.Kind = K::MenuItem, .Name = "Settings1", .Parent = "Menu1", .Caption = "Settings",
             .OnClick = "Settings1Click"},
            {.Kind = K::MenuItem, .Name = "Menu1", .Parent = "MainMenu1", .Caption = "Menu"},
            {.Kind = K::MenuItem, .Name = "About1", .Parent = "Menu1", .Caption = "About", .OnClick = "About1Click"},
            {.Kind = K::Label, .Name = "Label1", .Left = 24, .Top = 40, .Width = 52, .Height = 20,
             .Caption = "Scaling", .Font = TFont{.Name = "Microsoft Sans Serif", .Height = 16}},
            {.Kind = K::Button, .Name = "Button1", .Left = 8, .Top = 24, .Width = 25, .Height = 9,
             .Caption = "Button1", .Visible = false, .TabOrder = 4, .OnClick = "Button1Click"},
            {.Kind = K::Image, .Name = "Image1", .Left = 112, .Top = 0, .Width = 32, .Height = 32,
             .Picture = mouse_picture()},
        },
    };
    // clang-format on
    return layout;
}
