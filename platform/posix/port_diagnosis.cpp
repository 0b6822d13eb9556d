// Advice for a serial port that did not open, from a look at its device.
#include "platform/port_diagnosis.h"
#include "platform/posix/serial_names.h"

#include <cstdio>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Who may open the device besides its owner: the advice to join its group,
// or, when the group may not use it either, that only its owner may.
std::string group_advice(const std::string& device) {
    struct stat st {};
    if (::stat(device.c_str(), &st) != 0) return {};
    const group* g = ::getgrgid(st.st_gid);
    const bool groupMayUse = (st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    if (!groupMayUse || g == nullptr || g->gr_name == nullptr) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(st.st_mode & 0777));
        return "Only its owner may open " + device + " (mode " + mode +
               "); serial devices are usually given to the group dialout.";
    }
    const std::string name = g->gr_name;
    return device + " belongs to the group " + name + ": join it with sudo usermod -aG " + name +
           " \"$USER\" and log in again.";
}

std::string missing_device_advice(const std::string& portName) {
    if (portName.find('/') != std::string::npos)
        return "Check the name: ls /dev/ttyUSB* /dev/ttyACM* /dev/serial/by-id/ lists the serial devices there are.";
    const unsigned n = com_port_number(portName);
    if (n == 0) return "A port is a device path (/dev/ttyUSB0) or a COM name (COM1 to COM256).";
    const std::string variable = "PENRELAY_COM" + std::to_string(n);
    return "To use another device for COM" + std::to_string(n) + ", name it in " + variable + ", for instance " +
           variable + "=/dev/ttyUSB0.";
}

std::string refused_device_advice(const std::string& device) {
    // Refused although we may read and write it: someone else holds it.
    if (::access(device.c_str(), R_OK | W_OK) == 0)
        return "Another program has it open (another Penrelay or penrelay-trace, a terminal program, ModemManager): "
               "close that first; sudo fuser -v " +
               device + " shows which.";
    return group_advice(device);
}

}  // namespace

std::string port_open_advice(const std::string& portName, DWORD systemError) {
    if (systemError == ERROR_FILE_NOT_FOUND || systemError == ERROR_PATH_NOT_FOUND)
        return missing_device_advice(portName);
    if (systemError == ERROR_ACCESS_DENIED) return refused_device_advice(port_device(portName));
    return {};
}
