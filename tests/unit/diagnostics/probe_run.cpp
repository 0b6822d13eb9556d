/*
 * Starts the probe as a separate process and turns text into lines, so that tests can compare its
 * diagnostics with expected ones.
 */
#include "probe_run.h"

#include <sstream>

ProcessResult run_probe(const std::vector<std::string>& steps, const std::vector<std::string>& environment,
                        const std::vector<std::string>& launcher) {
    // The launcher comes first, so it is the program started and receives the probe's command line
    // as arguments.
    std::vector<std::string> argv = launcher;
    argv.push_back(DIAGNOSTICS_PROBE);
    argv.insert(argv.end(), steps.begin(), steps.end());
    return run_process(argv, {}, environment);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A final line end adds no empty line, and empty text gives none.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> probe_lines(const std::string& topic, const std::vector<std::string>& texts) {
    std::vector<std::string> lines;
    for (const std::string& text : texts) lines.push_back("diagnostics_probe: " + topic + ": " + text);
    return lines;
}

std::string with(std::string text, const std::string& name, const std::string& value) {
    // Continues behind the inserted value, so a value containing name is not replaced again.
    for (std::size_t at = 0; (at = text.find(name, at)) != std::string::npos; at += value.size())
        text.replace(at, name.size(), value);
    return text;
}
