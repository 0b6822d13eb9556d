// Every form built from its stored layout, held against that layout as the
// window system shows it: each component's window class, place and size,
// caption and visibility, the tab order, and the form's frame and its
// designed place. This is the one place that holds the windows to the
// layouts; the tests of each form check what it does. The same
// checks run for every backend; only the window classes are the backend's.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/MainFormLayout.h"
#include "dialogs/AboutLayout.h"
#include "dialogs/CommSettingsLayout.h"
#include "vcl/Application.h"
#include "vcl/Forms.h"
#include "vcl/WindowFacts.h"

namespace {

// The window system's class for each kind of component.
std::string window_class(TComponentKind kind) {
    static const std::map<std::string, std::map<TComponentKind, std::string>> classes = {
        {"qt",
         {{TComponentKind::Label, "QLabel"},
          {TComponentKind::Button, "QPushButton"},
          {TComponentKind::BitBtn, "QPushButton"},
          {TComponentKind::Bevel, "QWidget"},
          {TComponentKind::Image, "QWidget"},
          {TComponentKind::ComboBox, "QComboBox"},
          {TComponentKind::ScrollBar, "QScrollBar"},
          {TComponentKind::Memo, "QPlainTextEdit"}}},
        {"win32",
         {{TComponentKind::Label, "Static"},
          {TComponentKind::Button, "Button"},
          {TComponentKind::BitBtn, "Button"},
          {TComponentKind::Bevel, "Static"},
          {TComponentKind::Image, "Static"},
          {TComponentKind::ComboBox, "ComboBox"},
          {TComponentKind::ScrollBar, "ScrollBar"},
          {TComponentKind::Memo, "Edit"}}},
    };
    return classes.at(WidgetSet().Name()).at(kind);
}

bool is_control(TComponentKind kind) { return kind != TComponentKind::MainMenu && kind != TComponentKind::MenuItem; }

// What a component shows as its caption: its own, or its kind's.
std::string shown_caption(const TComponentLayout& c) {
    if (!c.Caption.empty()) return c.Caption;
    if (c.BitBtnKind == TBitBtnKind::bkOK) return "OK";
    if (c.BitBtnKind == TBitBtnKind::bkCancel) return "Cancel";
    return {};
}

struct StoredForm {
    const char* name;
    const TFormLayout& (*layout)();
};

std::ostream& operator<<(std::ostream& os, const StoredForm& f) { return os << f.name; }

class StoredLayout : public ::testing::TestWithParam<StoredForm> {};

TEST_P(StoredLayout, EveryComponentIsWhereTheLayoutPutsIt) {
    const TFormLayout& layout = GetParam().layout();
    TForm form(layout);
    for (const TComponentLayout& c : layout.Components) {
        if (!is_control(c.Kind)) continue;
        SCOPED_TRACE(c.Name);
        const auto* control = form.Find<TControl>(c.Name);
        const TWindowFacts facts = window_facts(*control);
        EXPECT_EQ(facts.WindowClass, window_class(c.Kind));
        EXPECT_EQ(facts.Left, c.Left);
        EXPECT_EQ(facts.Top, c.Top);
        // A label takes the size of its text, in the backend's font; every
        // other component keeps its stored size (an image's is that of its
        // picture, which is the stored one).
        const bool fitsItsText = c.Kind == TComponentKind::Label;
        EXPECT_EQ(facts.Width, fitsItsText ? control->Width() : c.Width);
        EXPECT_EQ(facts.Height, fitsItsText ? control->Height() : c.Height);
        if (c.Kind == TComponentKind::Label || c.Kind == TComponentKind::Button || c.Kind == TComponentKind::BitBtn) {
            EXPECT_EQ(facts.Caption, shown_caption(c));
        }
        EXPECT_EQ(facts.Visible, c.Visible);
    }
}

TEST_P(StoredLayout, TabVisitsTheTabStopsInTheirOrder) {
    const TFormLayout& layout = GetParam().layout();
    std::vector<const TComponentLayout*> stops;
    for (const TComponentLayout& c : layout.Components)
        if (is_control(c.Kind) && c.TabOrder >= 0) stops.push_back(&c);
    std::stable_sort(stops.begin(), stops.end(), [](auto* a, auto* b) { return a->TabOrder < b->TabOrder; });
    std::vector<std::string> expected;
    for (const TComponentLayout* c : stops) expected.push_back(c->Name);

    TForm form(layout);
    EXPECT_EQ(tab_order(form), expected);
}

TEST_P(StoredLayout, TheFormHasItsCaptionPlaceSizeAndBoxes) {
    const TFormLayout& layout = GetParam().layout();
    TForm form(layout);
    const TFormFacts facts = form_facts(form);
    EXPECT_EQ(facts.Caption, layout.Caption);
    if (layout.Position == TPosition::poDesigned) {
        EXPECT_EQ(facts.Left, layout.Left) << "not at its designed place";
        EXPECT_EQ(facts.Top, layout.Top) << "not at its designed place";
    }
    EXPECT_EQ(facts.ClientWidth, layout.ClientWidth);
    EXPECT_EQ(facts.ClientHeight, layout.ClientHeight);
    EXPECT_FALSE(facts.Resizable);
    EXPECT_EQ(facts.HasCloseBox, (layout.BorderIcons & biSystemMenu) != 0);
    EXPECT_EQ(facts.HasMinimizeBox,
              layout.BorderStyle == TBorderStyle::bsSingle && (layout.BorderIcons & biMinimize) != 0);
    EXPECT_FALSE(facts.HasMaximizeBox);
}

INSTANTIATE_TEST_SUITE_P(Forms, StoredLayout,
                         ::testing::Values(StoredForm{"MainForm", &main_form_layout},
                                           StoredForm{"CommSettingsForm", &comm_settings_layout},
                                           StoredForm{"AboutDlg", &about_layout}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

int main(int argc, char** argv) {
    // The application object brings up the window system.
    TApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
