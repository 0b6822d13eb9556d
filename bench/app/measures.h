// The measures of bench_app, one file each. Each prints key=value lines for
// bench/app/run.sh and returns the process's exit status.
#pragma once

#include <string>

int measure_startup(const std::string& display, const std::string& executable, int runs);
int measure_load(const std::string& display, const std::string& executable, int idleSeconds, int streamSeconds);
int measure_peer(const std::string& executable, int idleSeconds, int streamSeconds);
int measure_soak(const std::string& display, const std::string& executable, int seconds);
int measure_flood(const std::string& display, const std::string& executable, int seconds);
