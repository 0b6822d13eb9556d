// Texts the application object shows: its title and its error box message.
#pragma once

#include <string>
#include <string_view>

// The executable's file name without its folder, cut at its first dot, every
// character after the first lower-cased and the first kept as it is:
// /opt/tools/penrelay gives "penrelay", C:\Tools\Penrelay.EXE "Penrelay".
std::string application_title(std::string_view executable);

// The message with a full stop added when its last character sorts after '.'
// (so one ending in '.', '!' or ')' gets none, and an empty one stays empty).
std::string error_box_text(std::string_view message);
