// penrelay-vm: runs a command in a test guest (vm_machine.h) and ends as it
// did, with what it wrote on our standard output. For the vm test group:
//
//   penrelay-vm [--kernel DIR] [--modules M,M...] [--device] [--limit SECONDS] -- COMMAND [ARG...]
//
// --device gives the guest a serial device on /dev/ttyS1 whose far end the
// guest plays through /dev/ttyS2 (device_end.h). Ends with status 77 (a
// skipped test) when QEMU, busybox or the kernel is missing, and 1 when the
// guest did not run the command to its end, with the guest's console.
#include "device_end.h"
#include "temp_folder.h"
#include "vm_machine.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int Skipped = 77;

// Looks for an executable in the folders of PATH, or in the two usual ones when PATH is not set.
bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= folders.size();) {
        // The last folder has no colon after it, so its end is the end of the text. For
        // "/usr/bin:/bin" the pieces are 0 to 8 and 9 to 13; start then becomes 14, past the size
        // of 13, and the loop ends.
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        if (::access((folders.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

std::vector<std::string> split(const std::string& list) {
    std::vector<std::string> items;
    for (std::size_t start = 0; start < list.size();) {
        const std::size_t end = std::min(list.find(',', start), list.size());
        // Empty items are dropped: "9p,,overlay" gives "9p" and "overlay", and an empty list gives
        // nothing.
        if (end > start) items.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

// Written to the error stream, as standard output is for what the guest wrote.
int usage() {
    std::fprintf(stderr,
                 "usage: penrelay-vm [--kernel DIR] [--modules M,M...] [--device] [--limit SECONDS] -- COMMAND "
                 "[ARG...]\n");
    return 2;
}

}  // namespace

// Reads the options, checks that what a guest needs is there, then runs it and turns its end into
// our exit status. The checks come before anything is started, so a host without the tools ends as
// skipped and not as failed.
int main(int argc, char** argv) {
    std::string kernel_folder = PENRELAY_VM_KERNEL_DIR;
    VmOptions options;
    bool device = false;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        // Leaves i at the "--", which the code after the loop counts on. What follows belongs to
        // the command, even if it looks like an option of ours.
        if (arg == "--") break;
        if (arg == "--device") {
            device = true;
        } else if (i + 1 < argc && arg == "--kernel") {
            kernel_folder = argv[++i];
        } else if (i + 1 < argc && arg == "--modules") {
            options.guest_modules = split(argv[++i]);
        } else if (i + 1 < argc && arg == "--limit") {
            options.limit = std::chrono::seconds(std::atoi(argv[++i]));
        } else {
            return usage();
        }
    }
    // Covers both a missing "--", where i equals argc, and one with nothing after it. For
    // "penrelay-vm -- true" argc is 3 and i is 1, so the command is argv[2] alone.
    if (i + 1 >= argc) return usage();
    options.command.assign(argv + i + 1, argv + argc);

    std::string why;
    const std::optional<VmKernel> kernel = VmKernel::in_folder(kernel_folder, why);
    if (!kernel) {
        std::printf("SKIPPED: %s (tools/install-deps.sh --vm-kernel %s puts Debian's kernel there)\n", why.c_str(),
                    kernel_folder.c_str());
        return Skipped;
    }
    for (const char* needed : {"qemu-system-x86_64"}) {
        if (!on_path(needed)) {
            std::printf("SKIPPED: %s is missing (tools/install-deps.sh installs it)\n", needed);
            return Skipped;
        }
    }
    if (::access(VmBusybox, X_OK) != 0) {
        std::printf("SKIPPED: %s is missing (package busybox-static; tools/install-deps.sh installs it)\n", VmBusybox);
        return Skipped;
    }
    options.kernel = *kernel;

    // Declared outside the try block so that it outlives the machine and the device's end, whose
    // files and sockets lie in it.
    TempFolder folder;
    options.folder = folder.path();
    if (device) {
        // Without --device these stay as VmOptions has them; a device_socket that is not empty is
        // what makes the machine add the serial lines.
        options.device_socket = folder.file("device.socket");
        options.control_socket = folder.file("control.socket");
        options.monitor_socket = folder.file("monitor.socket");
    }
    try {
        // QEMU is the server of the three sockets, so the machine is started before the device's
        // end. On leaving the block they go in the opposite order.
        VmMachine machine(options);
        std::unique_ptr<DeviceEnd> device_end;
        if (device)
            device_end = std::make_unique<DeviceEnd>(options.device_socket, options.control_socket,
                                                     options.monitor_socket, std::chrono::seconds(30));
        // The output and status are read after this, when the guest can no longer add to them.
        const bool powered_off = machine.wait();
        // Printed before the outcome is looked at, so a guest that was stopped still shows what
        // its command had written.
        std::fputs(machine.output().c_str(), stdout);
        const std::optional<double> boot = machine.boot_seconds();
        // run_time() is in milliseconds: 12345 is printed as 12.3 s. A boot time of 0.0 means that
        // the console had no uptime to read.
        std::printf("penrelay-vm: the guest ran %.1f s (boot %.1f s by its clock)\n",
                    static_cast<double>(machine.run_time().count()) / 1000.0, boot.value_or(0.0));
        const std::optional<int> status = machine.status();
        // Both are needed. A guest can power off without leaving a status, and one that was
        // stopped may have left one; either way the run counts as not finished.
        if (powered_off && status) {
            // The device's log is added when the command failed; after a success it would be
            // noise.
            if (*status != 0 && device_end) std::printf("---- device line:\n%s", device_end->log().c_str());
            return *status;
        }
        std::printf("penrelay-vm: %s\n---- guest console:\n%s",
                    powered_off ? "the guest powered off before the command ended"
                                : "the guest did not end in time and was stopped",
                    machine.console().c_str());
        if (device_end) std::printf("---- device line:\n%s", device_end->log().c_str());
        return 1;
    } catch (const std::exception& error) {
        // Errors thrown on the way, such as a module that is not there, count as a failure with
        // status 1, not as a skipped test.
        std::printf("penrelay-vm: %s\n", error.what());
        return 1;
    }
}
