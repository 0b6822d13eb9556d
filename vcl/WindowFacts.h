// What the backend's windows really show, read back from the window system:
// for tests that hold the windows against the stored layout, with the same
// checks for every backend.
#pragma once

#include <string>
#include <vector>

class TControl;
class TForm;

struct TWindowFacts {
    // The window system's own class of the window ("QLabel", "Button").
    std::string WindowClass;
    // In the form's client coordinates.
    int Left = 0, Top = 0, Width = 0, Height = 0;
    // The text the window shows (a label's, a button's); empty for others.
    std::string Caption;
    // Shown whenever its form is.
    bool Visible = false;
};

struct TFormFacts {
    std::string Caption;
    // The frame's top-left corner on the screen.
    int Left = 0, Top = 0;
    int ClientWidth = 0, ClientHeight = 0;
    bool Resizable = false;
    bool HasCloseBox = false, HasMinimizeBox = false, HasMaximizeBox = false;
};

TWindowFacts window_facts(const TControl& control);
TFormFacts form_facts(const TForm& form);
// The names of the form's controls in the order Tab visits them.
std::vector<std::string> tab_order(const TForm& form);
