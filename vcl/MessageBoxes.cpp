/*
 * Shows plain and error messages through the widget set, or writes them to stderr once the
 * application has been asked to close.
 */
#include "vcl/MessageBoxes.h"

#include <cstdio>

#include "vcl/Application.h"
#include "vcl/ApplicationTexts.h"
#include "vcl/ExecutablePaths.h"
#include "vcl/WidgetSet.h"

namespace {

std::string title() {
    // Before Application exists the title is worked out from the executable's path. An Exception
    // there gives an empty title, so the message itself still appears.
    if (Application != nullptr) return Application->Title;
    try {
        return application_title(executable_path());
    } catch (const Exception&) {
        return {};
    }
}

void show_box(TMessageBoxKind kind, const std::string& text) {
    // Once the program is ending no window opens any more; the text is not
    // lost, though.
    if (Application != nullptr && Application->CloseRequested()) {
        std::fprintf(stderr, "%s: %s\n", title().c_str(), text.c_str());
        return;
    }
    WidgetSet().ShowMessageBox(kind, title(), text);
}

}  // namespace

void ShowMessage(const std::string& text) { show_box(TMessageBoxKind::Plain, text); }

void ShowErrorBox(const std::string& message) { show_box(TMessageBoxKind::Error, error_box_text(message)); }
