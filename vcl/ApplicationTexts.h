// Texts the application object shows: its title and its error box message.
#pragma once

#include <string>
#include <string_view>

// The executable's file name without its folder, cut at its first dot, its
// first character upper-cased and every later one lower-cased: an executable
// at /opt/tools/penrelay gives "Penrelay".
std::string application_title(std::string_view executable);

// The message with a full stop added when its last character sorts after '.'
// (so one ending in '.', '!' or ')' gets none, and an empty one stays empty).
std::string error_box_text(std::string_view message);
