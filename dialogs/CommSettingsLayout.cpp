// The port settings dialog as stored: the port and baud rate lists above a
// line, OK and Cancel below it.
#include "dialogs/CommSettingsLayout.h"

// The table is built on the first call and shared by later ones. TCommSettingsForm finds the
// components by Name, and it reads the chosen rate by position: entry i of BaudBox stands for
// kBaudRates[i] in commsettings.cpp. Picking "9600", index 3, gives kBaudRates[3], which is 9600,
// and the empty entry at index 7 gives 0. A rate added, removed or moved here must therefore be
// changed there at the same index. The form also counts the entries when it is made, so a rate
// outside the list goes in at index 8. PortBox has no such tie, since its entry's text is the
// result.
const TFormLayout& comm_settings_layout() {
    using K = TComponentKind;
    // The table is laid out by hand, one component to a line or two.
    // clang-format off
    static const TFormLayout layout{
        .Name = "CommSettingsForm",
        .Caption = "Port Settings",
        .BorderStyle = TBorderStyle::bsDialog,
        .BorderIcons = biSystemMenu,
        .Position = TPosition::poDesigned,
        .Left = 376,
        .Top = 243,
        .ClientWidth = 255,
        .ClientHeight = 155,
        .Color = TColor::clBtnFace,
        .Font = {.Name = "MS Sans Serif", .Height = 11},
        .Components = {
            {.Kind = K::Label, .Name = "Label1", .Left = 15, .Top = 59, .Width = 51, .Height = 13,
             .Caption = "Baud Rate"},
            {.Kind = K::Label, .Name = "Label2", .Left = 15, .Top = 14, .Width = 19, .Height = 13, .Caption = "Port"},
            {.Kind = K::ComboBox, .Name = "PortBox", .Left = 95, .Top = 10, .Width = 145, .Height = 21,
             .TabOrder = 0, .Items = {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"},
             .ComboStyle = TComboBoxStyle::csDropDownList, .ItemHeight = 13},
            {.Kind = K::ComboBox, .Name = "BaudBox", .Left = 95, .Top = 55, .Width = 145, .Height = 21,
             .TabOrder = 1, .Items = {"1200", "2400", "4800", "9600", "19200", "57600", "115200", ""},
             .ComboStyle = TComboBoxStyle::csDropDownList, .ItemHeight = 13},
            {.Kind = K::BitBtn, .Name = "BitBtn1", .Left = 25, .Top = 120, .Width = 75, .Height = 25,
             .Caption = "&OK", .TabOrder = 2, .BitBtnKind = TBitBtnKind::bkOK},
            {.Kind = K::BitBtn, .Name = "BitBtn2", .Left = 155, .Top = 120, .Width = 75, .Height = 25,
             .TabOrder = 3, .BitBtnKind = TBitBtnKind::bkCancel},
            {.Kind = K::Bevel, .Name = "Bevel1", .Left = 5, .Top = 104, .Width = 245, .Height = 9,
             .Shape = TBevelShape::bsTopLine, .Style = TBevelStyle::bsRaised},
        },
    };
    // clang-format on
    return layout;
}
