// Reports pointer_injection_status() of a fresh process whose environment is
// changed first: NAME=VALUE sets a variable, -NAME removes it. The status is
// asked for twice; the second answer must match the first.
#include "platform/pointer_status.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string change = argv[i];
        const auto equals = change.find('=');
        if (change[0] == '-') {
            ::unsetenv(change.c_str() + 1);
        } else if (equals != std::string::npos) {
            ::setenv(change.substr(0, equals).c_str(), change.c_str() + equals + 1, 1);
        }
    }
    const PointerInjectionStatus first = pointer_injection_status();
    const PointerInjectionStatus second = pointer_injection_status();
    const bool same = first.available == second.available && first.backend == second.backend &&
                      first.problem == second.problem && first.remedy == second.remedy;
    std::printf("available=%d\nbackend=%s\nproblem=%s\nremedy=%s\nsame=%d\n", first.available ? 1 : 0,
                first.backend.c_str(), first.problem.c_str(), first.remedy.c_str(), same ? 1 : 0);
    return 0;
}
