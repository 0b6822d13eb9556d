/*
 * Makes the application's title from an executable's name and closes error messages with a full
 * stop, keeping no state.
 */
#include "vcl/ApplicationTexts.h"

#include "vcl/SysUtils.h"

#include "platform/ascii_text.h"

std::string application_title(std::string_view executable) {
    std::string title = ExtractFileName(executable);
    // Without a dot find gives npos and the whole name stays; "penrelay.v2.exe" gives "penrelay".
    title = title.substr(0, title.find('.'));
    for (std::size_t i = 1; i < title.size(); ++i) title[i] = ascii_lower(title[i]);
    return title;
}

std::string error_box_text(std::string_view message) {
    std::string text(message);
    // Characters compare as unsigned bytes, so any non-ASCII ending sorts after '.'.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) text += '.';
    return text;
}
