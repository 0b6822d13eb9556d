/*
 * Runs one command in a QEMU guest and collects what it left behind. The constructor packs
 * busybox, the init script, the first modules and a config file into an initramfs, then starts
 * QEMU with the host's root shared for reading and a results folder for writing. Host and guest
 * exchange results through files: output and status read that folder, while console reads the logs
 * of the serial console and of QEMU. Call wait before relying on them, as until then the guest may
 * still be writing.
 */
#include "vm_machine.h"

#include "cpio_archive.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// One word for the guest's shell, whatever it holds.
std::string shell_quoted(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Joins the list with single spaces. Unquoted, a word that holds a space would become two, so that
// form is for plain names.
std::string words(const std::vector<std::string>& list, bool quoted) {
    std::string text;
    for (const std::string& word : list) text += (text.empty() ? "" : " ") + (quoted ? shell_quoted(word) : word);
    return text;
}

std::string make_initramfs(const VmOptions& options, const std::string& results) {
    CpioArchive archive;
    for (const char* folder : {"bin", "dev", "proc", "sys", "modules"}) archive.add_folder(folder);
    archive.add_file("bin/busybox", file_bytes(VmBusybox), 0755);
    archive.add_file("init", file_bytes(PENRELAY_VM_INIT), 0755);
    // These modules are packed in because the guest needs them to reach the host's files at all.
    // The guest_modules are passed on by name alone.
    const std::vector<std::string> modules = options.kernel.module_files(vm_share_modules());
    for (std::size_t i = 0; i < modules.size(); ++i) {
        // Named so that the shell's order of names is the order of loading.
        const std::string prefix = (i < 10 ? "0" : "") + std::to_string(i) + "-";
        archive.add_file("modules/" + prefix + fs::path(modules[i]).filename().string(), file_bytes(modules[i]));
    }
    std::string config;
    config += "VM_RESULTS=" + shell_quoted(results) + "\n";
    config += "VM_KERNEL_MODULES=" + shell_quoted(options.kernel.modules_dir) + "\n";
    config += "VM_KERNEL_VERSION=" + shell_quoted(options.kernel.version) + "\n";
    config += "VM_GUEST_MODULES=" + shell_quoted(words(options.guest_modules, false)) + "\n";
    // Quoted twice: each word by itself, then the whole as one value. Reading the config takes off
    // the outer layer and leaves 'echo' 'a b', which the shell can split again into the same two
    // words.
    config += "VM_COMMAND=" + shell_quoted(words(options.command, true)) + "\n";
    archive.add_file("config", config);
    const std::string path = options.folder + "/initramfs.cpio";
    std::ofstream(path, std::ios::binary) << archive.finish();
    return path;
}

std::vector<std::string> qemu_command(const VmOptions& options, const std::string& initramfs,
                                      const std::string& results, const std::string& console) {
    // The tcg accelerator runs the guest in software, so no KVM is needed. With panic=-1 a kernel
    // that panics reboots at once, and -no-reboot turns that into the end of QEMU, so wait does
    // not sit out the limit. multidevs=remap keeps file numbers from different host file systems
    // apart under the one share.
    std::vector<std::string> argv = {"qemu-system-x86_64", "-machine", "pc", "-accel", "tcg", "-cpu", "max", "-smp",
                                     "1", "-m", std::to_string(options.memory_mb), "-nodefaults", "-display", "none",
                                     "-no-reboot",
                                     // qboot starts a kernel far sooner than SeaBIOS.
                                     "-bios", "/usr/share/qemu/qboot.rom", "-kernel", options.kernel.image, "-initrd",
                                     initramfs, "-append", "console=ttyS0 quiet panic=-1 8250.nr_uarts=4", "-virtfs",
                                     "local,path=/,mount_tag=host,security_model=none,readonly=on,multidevs=remap",
                                     "-virtfs", "local,path=" + results + ",mount_tag=results,security_model=none",
                                     "-chardev", "file,id=console,path=" + console, "-serial", "chardev:console"};
    // The device's path decides for all three sockets, so they are to be set together. With
    // wait=off QEMU starts the guest without waiting for anyone to connect.
    if (!options.device_socket.empty()) {
        // The device's UART on the PCI bus, so that it can be taken away and
        // put back as a card or an adapter can; the kernel names it ttyS1,
        // the first free name. The control line is the third ISA port, ttyS2.
        argv.insert(argv.end(), {"-chardev", "socket,id=device,path=" + options.device_socket + ",server=on,wait=off",
                                 "-device", VmDeviceUart, "-chardev",
                                 "socket,id=control,path=" + options.control_socket + ",server=on,wait=off", "-device",
                                 "isa-serial,chardev=control,index=2", "-monitor",
                                 "unix:" + options.monitor_socket + ",server=on,wait=off"});
    }
    return argv;
}

}  // namespace

// "chardev=device" must match the id of the socket's chardev in qemu_command; the id "device-uart"
// is the name by which the monitor can address the device.
const char* const VmDeviceUart = "pci-serial,chardev=device,id=device-uart";

// The first three carry the 9p shares over virtio, and overlay puts a writable layer over the root
// that is shared for reading. What they need in turn is added by module_files.
std::vector<std::string> vm_share_modules() { return {"virtio_pci", "9pnet_virtio", "9p", "overlay"}; }

VmMachine::VmMachine(VmOptions options) : options_(std::move(options)) {
    results_ = options_.folder + "/results";
    console_ = options_.folder + "/console.log";
    // QEMU shares this folder, so it must exist before QEMU starts.
    fs::create_directories(results_);
    const std::string initramfs = make_initramfs(options_, results_);
    // Taken after the initramfs is made, so the run time leaves out the packing.
    started_ = std::chrono::steady_clock::now();
    qemu_ = std::make_unique<ChildProcess>(
        qemu_command(options_, initramfs, results_, console_),
        ChildOptions().found_on_path().output_appended_to(options_.folder + "/qemu.log").in_own_process_group());
}

VmMachine::~VmMachine() = default;

bool VmMachine::wait() {
    const auto ended = qemu_->wait_exit(options_.limit);
    // Measured before the test below, so a guest that ran into the limit has a run time too.
    run_time_ = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_);
    if (!ended) {
        // Leaves qemu_ null, so wait must not be called again after it returned false. The logs
        // and results are files and can still be read.
        qemu_.reset();  // killed
        return false;
    }
    return true;
}

std::string VmMachine::console() const {
    std::string text = fs::exists(console_) ? file_bytes(console_) : "";
    const std::string qemu = options_.folder + "/qemu.log";
    // QEMU's own messages are added when there are any, which helps when it ended before the guest
    // printed a thing.
    if (fs::exists(qemu) && fs::file_size(qemu) > 0) text += "---- qemu:\n" + file_bytes(qemu);
    return text;
}

std::string VmMachine::output() const {
    const std::string path = results_ + "/output.log";
    return fs::exists(path) ? file_bytes(path) : "";
}

std::optional<int> VmMachine::status() const {
    std::ifstream in(results_ + "/status");
    int status = 0;
    // A missing, empty or unreadable status gives nothing, which keeps "did not finish" apart from
    // a status of 0.
    if (in >> status) return status;
    return std::nullopt;
}

std::optional<double> VmMachine::boot_seconds() const {
    // "penrelay-vm: running ... (uptime 3.21 s)"
    const std::string text = console();
    const auto at = text.find("(uptime ");
    if (at == std::string::npos) return std::nullopt;
    // Skips the 8 characters of "(uptime "; stod then stops at the first character that is not
    // part of a number, so "3.21 s)" gives 3.21.
    return std::stod(text.substr(at + 8));
}
