// Runs the diagnostics probe (diagnostics_probe.cpp) and reads what it wrote.
#pragma once

#include "run_process.h"

#include <string>
#include <vector>

// The probe with these steps; environment entries as run_process takes them.
ProcessResult run_probe(const std::vector<std::string>& steps, const std::vector<std::string>& environment,
                        const std::vector<std::string>& launcher = {});

// The text as lines, without their line ends.
std::vector<std::string> lines_of(const std::string& text);

// The probe's diagnostic lines of a topic: "diagnostics_probe: <topic>: <text>".
std::vector<std::string> probe_lines(const std::string& topic, const std::vector<std::string>& texts);

// Every "NAME" in text replaced by value.
std::string with(std::string text, const std::string& name, const std::string& value);
