// Runs the program's own code paths that have diagnostics, one step per
// argument pair, so that a test can see what each PENRELAY_DEBUG setting
// makes them write (the variable is read once per process):
//
//   serial PORT       opens the port as the reader does (115200 baud), reads
//                     what is waiting and closes it again
//   pointer           chooses the way of moving the pointer
//   settings EXE      reads the port setting of a program at EXE and
//                     writes it (COM7)
//
// Exit status 0, or 1 with the reason on standard output (never standard
// error, which belongs to the diagnostics).
#include "platform/debug_log.h"
#include "platform/pointer_status.h"
#include "serial/CommPort.h"
#include "vcl/ExecutablePaths.h"
#include "vcl/IniFiles.h"
#include "vcl/SysUtils.h"

#include <cstdio>
#include <string>

namespace {

void use_port(const std::string& name) {
    TCommPort port;
    port.SetPortName(name);
    port.SetBaud(115200);
    port.Open();
    if (const std::uint32_t waiting = port.InQueueCount(); waiting > 0) {
        std::string buffer(waiting + 1, '\0');
        port.Read(reinterpret_cast<std::uint8_t*>(buffer.data()), waiting);
    }
    port.Close();
}

void use_settings(const std::string& executable) {
    set_executable_path_for_testing(executable);
    TIniFile settings(settings_files(executable_path()));
    settings.ReadString("config", "Port", "COM1");
    settings.WriteString("config", "Port", "COM7");
}

}  // namespace

int main(int argc, char** argv) {
    debug_log::start("diagnostics_probe");
    try {
        for (int i = 1; i + 1 < argc; i += 2) {
            const std::string step = argv[i];
            const std::string argument = argv[i + 1];
            if (step == "serial") {
                use_port(argument);
            } else if (step == "pointer") {
                pointer_injection_status();
            } else if (step == "settings") {
                use_settings(argument);
            } else {
                std::printf("unknown step %s\n", step.c_str());
                return 1;
            }
        }
    } catch (const ECommError& e) {
        std::printf("serial error %u: %s\n", unsigned(e.Code), e.SystemReason.c_str());
        return 1;
    } catch (const Exception& e) {
        std::printf("%s\n", e.Message.c_str());
        return 1;
    }
    return 0;
}
