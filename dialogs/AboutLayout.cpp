// The About box as stored: three pictures, the program's name, version and
// purpose inside a frame, the link to the home page, and OK.
#include "dialogs/AboutLayout.h"

#include "dialogs/MakerAddress.h"
#include "resources/Pictures.h"

// Builds the table on the first call and hands out the same object from then on, so the reference
// stays good for as long as the program runs and the picture functions are called once. The
// strings in it tie it to TAboutDlg: its constructor looks up each component by the Name given
// here, and the link's OnClick text is the name under which it publishes its handler. Rename
// either in both places. The link's caption is MakerHost, while a click opens MakerHomePage, so
// the two constants have to change together.
const TFormLayout& about_layout() {
    using K = TComponentKind;
    // Sets only the face and the height, leaving the rest of TFont at its defaults. The link also
    // needs a colour and an underline, so it spells out its own TFont below.
    auto font = [](int height) { return TFont{.Name = "Microsoft Sans Serif", .Height = height}; };
    // The table is laid out by hand, one component to a line or two.
    // clang-format off
    static const TFormLayout layout{
        .Name = "AboutDlg",
        .Caption = "About Penrelay",
        .BorderStyle = TBorderStyle::bsDialog,
        .BorderIcons = 0,
        .Position = TPosition::poScreenCenter,
        .ClientWidth = 381,
        .ClientHeight = 280,
        .Color = TColor::clBtnFace,
        .Font = font(11),
        .Components = {
            {.Kind = K::Button, .Name = "OKBtn", .Left = 151, .Top = 236, .Width = 75, .Height = 25, .Caption = "OK",
             .TabOrder = 0, .ModalResult = mrOk, .Default = true},
            {.Kind = K::Bevel, .Name = "Bevel1", .Left = 8, .Top = 0, .Width = 369, .Height = 225,
             .Shape = TBevelShape::bsFrame, .Style = TBevelStyle::bsLowered},
            {.Kind = K::Image, .Name = "Image1", .Left = 16, .Top = 16, .Width = 104, .Height = 69,
             .Picture = workbench_picture()},
            {.Kind = K::Image, .Name = "Image2", .Left = 269, .Top = 16, .Width = 104, .Height = 69,
             .Picture = workbench_mirrored_picture()},
            {.Kind = K::Image, .Name = "Image3", .Left = 168, .Top = 16, .Width = 32, .Height = 32,
             .Picture = mouse_picture()},
            {.Kind = K::Label, .Name = "Label1", .Left = 128, .Top = 48, .Width = 116, .Height = 29,
             .Caption = "Penrelay", .Font = font(24)},
            {.Kind = K::Label, .Name = "Label2", .Left = 160, .Top = 80, .Width = 53, .Height = 13,
             .Caption = "Version 0.0", .Font = font(11)},
            {.Kind = K::Label, .Name = "link", .Left = 104, .Top = 144, .Width = 171, .Height = 25,
             .Caption = MakerHost,
             .Font = TFont{.Name = "Microsoft Sans Serif", .Height = 20, .Color = TColor::clBlue, .Underline = true},
             .Cursor = TCursor::crArrow, .OnClick = "linkClick"},
            {.Kind = K::Label, .Name = "Label4", .Left = 17, .Top = 104, .Width = 349, .Height = 16,
             .Caption = "Penrelay enables a PDA to be used as a graphics tablet.", .Font = font(13)},
        },
    };
    // clang-format on
    return layout;
}
