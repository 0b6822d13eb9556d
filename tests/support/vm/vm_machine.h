// A test guest: QEMU (always its TCG emulator: a paravirtual /dev/kvm on
// these machines hangs Debian's kernel) boots Debian's kernel with an
// initramfs of busybox, and the guest runs one command as root on the
// host's own root, shared read-only under a writable layer in memory. So
// the guest runs the build tree's programs with the host's libraries, on a
// real kernel: uinput, evdev, an 8250 UART, udev. The command's output and
// exit status land in a results folder that the guest may write.
//
//     VmMachine machine(options);      // builds the initramfs, starts QEMU
//     const auto ended = machine.wait();
//     ... machine.output(), machine.status() ...
#pragma once

#include "child_process.h"
#include "vm_kernel.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct VmOptions {
    VmKernel kernel;
    std::string folder;                      // the machine's own files; `results` is made in it
    std::vector<std::string> command;        // run in the guest, as root
    std::vector<std::string> guest_modules;  // loaded before the command runs
    // Sockets for the guest's second and third UARTs (/dev/ttyS1, ttyS2),
    // served by QEMU for a host program to connect to, and for QEMU's
    // monitor, which takes ttyS1 away and puts it back; empty: none.
    std::string device_socket;
    std::string control_socket;
    std::string monitor_socket;
    std::chrono::seconds limit{150};  // the machine is killed after this
    int memory_mb = 1024;
};

class VmMachine {
public:
    // Throws std::runtime_error when the initramfs cannot be made or QEMU
    // cannot start.
    explicit VmMachine(VmOptions options);
    ~VmMachine();  // a machine still running is killed
    VmMachine(const VmMachine&) = delete;
    VmMachine& operator=(const VmMachine&) = delete;

    // Waits for the guest to power off, at most until the limit; false when
    // the machine was killed at the limit.
    bool wait();

    const std::string& results_folder() const { return results_; }
    std::string console() const;  // the kernel's and the init's messages
    std::string output() const;   // what the command wrote
    // The command's exit status; nothing when it never ended.
    std::optional<int> status() const;
    // How long QEMU ran, and how long the guest took from power on to the
    // start of the command (by its own clock).
    std::chrono::milliseconds run_time() const { return run_time_; }
    std::optional<double> boot_seconds() const;

private:
    VmOptions options_;
    std::string results_;
    std::string console_;
    std::unique_ptr<ChildProcess> qemu_;
    std::chrono::steady_clock::time_point started_;
    std::chrono::milliseconds run_time_{0};
};

// The QEMU device of the guest's ttyS1, as the monitor's device_add takes it.
extern const char* const VmDeviceUart;
// The busybox that the initramfs is made with.
inline constexpr char VmBusybox[] = "/bin/busybox";
// The modules the shares need, loaded from the initramfs.
std::vector<std::string> vm_share_modules();
