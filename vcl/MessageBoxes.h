// The application's two message boxes: modal, captioned with the
// application's title, closed with OK.
#pragma once

#include <string>

// The plain message box: the text and an OK button, no icon.
void ShowMessage(const std::string& text);

// The error box: an error icon, an OK button, and the message with a full
// stop added where it ends without one (error_box_text).
void ShowErrorBox(const std::string& message);
