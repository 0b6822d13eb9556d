// A form's stored layout: the form and each of its components as data, from
// which every backend builds the same windows. Sizes in pixels at 96 pixels
// per inch; component positions in the form's client coordinates.
//
// Handlers are named, as the form publishes them (TForm::Publish); the form
// binds each event to the handler of that name when it is built.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vcl/Buttons.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Graphics.h"
#include "vcl/StdCtrls.h"

enum class TComponentKind { Label, Button, BitBtn, Bevel, Image, ComboBox, ScrollBar, Memo, MainMenu, MenuItem };

enum class TBorderStyle { bsDialog, bsSingle };
// The title bar's boxes, as a set.
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };
using TBorderIcons = unsigned;
enum class TPosition { poDesigned, poScreenCenter };

struct TComponentLayout {
    TComponentKind Kind;
    std::string Name = {};
    // A menu item: the menu (or menu bar) it belongs to. Others: empty.
    std::string Parent = {};
    int Left = 0, Top = 0, Width = 0, Height = 0;
    std::string Caption = {};
    bool Visible = true;
    // The place in the tab order; -1: not a tab stop.
    int TabOrder = -1;
    // The component's own font; none: the form's.
    std::optional<TFont> Font = {};
    TCursor Cursor = TCursor::crDefault;
    // A combo box's entries, a memo's lines.
    std::vector<std::string> Items = {};

    // Buttons.
    TModalResult ModalResult = mrNone;
    bool Default = false;
    TBitBtnKind BitBtnKind = TBitBtnKind::bkCustom;
    // Combo boxes.
    TComboBoxStyle ComboStyle = TComboBoxStyle::csDropDownList;
    int ItemHeight = 13;
    // Scroll bars.
    TScrollBarKind ScrollKind = TScrollBarKind::sbHorizontal;
    int Min = 0, Max = 100, Position = 0, PageSize = 0, SmallChange = 1, LargeChange = 1;
    // Bevels.
    TBevelShape Shape = TBevelShape::bsBox;
    TBevelStyle Style = TBevelStyle::bsLowered;
    // Images.
    TPictureData Picture = {};

    // Names of the form's published handlers.
    std::string OnClick = {};
    std::string OnChange = {};
};

struct TFormLayout {
    std::string Name = {};
    std::string Caption = {};
    TBorderStyle BorderStyle = TBorderStyle::bsSingle;
    TBorderIcons BorderIcons = biSystemMenu | biMinimize | biMaximize;
    TPosition Position = TPosition::poDesigned;
    // The window's place on the screen, for poDesigned.
    int Left = 0, Top = 0;
    int ClientWidth = 0, ClientHeight = 0;
    TColor Color = TColor::clBtnFace;
    TFont Font = {};
    // The menu bar, by name; empty: none.
    std::string Menu = {};
    // In the order of their declaration.
    std::vector<TComponentLayout> Components = {};
};
