/*
 * Builds the text of a settings file and splits such text back into keys and values, so that what
 * one function writes the other can read.
 */
#include "settings_text.h"

#include <sstream>

std::string config_file_text(const std::string& port, const std::string& baudRate, const std::string& scalingFactor) {
    return "[config]\r\nPort=" + port + "\r\nBaudRate=" + baudRate + "\r\nScalingFactor=" + scalingFactor + "\r\n";
}

std::map<std::string, std::string> config_values(const std::string& text) {
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    std::string line;
    bool inConfig = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inConfig = line == "[config]";
        } else if (inConfig && line.find('=') != std::string::npos) {
            // The first '=' splits the line: "Port=a=b" gives "Port" the value "a=b". A repeated
            // key keeps its last value.
            values[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
        }
    }
    return values;
}
