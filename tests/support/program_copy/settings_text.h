// The program's settings file as text: written as a user would write it,
// and read back.
#pragma once

#include <map>
#include <string>

// A settings file with the section the program reads.
std::string config_file_text(const std::string& port, const std::string& baudRate, const std::string& scalingFactor);

// The keys and values of the "config" section of a settings file's text.
std::map<std::string, std::string> config_values(const std::string& text);
