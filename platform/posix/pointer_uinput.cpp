// Pointer events through a virtual pointer made with uinput, for sessions
// that XTest cannot reach (Wayland, a console). The device is created once,
// when the backend is chosen, so that the desktop has found it before the
// first event, and kept for the life of the process.
#include "platform/posix/pointer_backend.h"
#include "platform/posix/pointer_uinput_encoding.h"

#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr char DeviceName[] = "Penrelay virtual pointer";

// Access to /dev/uinput is granted by one step of the user's choosing, never
// by installing Penrelay: the package penrelay-uinput-access, or the same
// rule from a source build. Which one is meant shows from where we run.
std::string access_step() {
    char exe[4096];
    const ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    const bool packaged = length > 0 && std::string(exe, static_cast<std::size_t>(length)).rfind("/usr/bin/", 0) == 0;
    return std::string("Give this user access to /dev/uinput in one step: ") +
           (packaged ? "sudo apt install penrelay-uinput-access"
                     : "sudo make install-uinput-access in Penrelay's source folder") +
           " (it lets the user at this computer's screen create input devices), then start Penrelay again.";
}

struct EvdevDeleter {
    void operator()(libevdev* dev) const { libevdev_free(dev); }
};
struct UinputDeleter {
    void operator()(libevdev_uinput* uidev) const { libevdev_uinput_destroy(uidev); }
};

PointerProblem open_problem(const std::string& path, int error) {
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return {path + " is missing", "Load the kernel's uinput module (sudo modprobe uinput). " + access_step()};
    case EACCES:
    case EPERM:
    case EROFS: return {path + " is not writable by this user", access_step()};
    default: return {"cannot open " + path + ": " + std::strerror(error), access_step()};
    }
}

class UinputBackend final : public PointerBackend {
public:
    explicit UinputBackend(PointerProblem problem) : problem_(std::move(problem)) {}
    UinputBackend(int fd, std::unique_ptr<libevdev_uinput, UinputDeleter> device)
        : fd_(fd), device_(std::move(device)), writeError_(0) {}
    ~UinputBackend() override {
        device_.reset();
        if (fd_ >= 0) ::close(fd_);
    }
    UinputBackend(const UinputBackend&) = delete;
    UinputBackend& operator=(const UinputBackend&) = delete;

    const char* name() const override { return "uinput"; }
    bool isAvailable() const override { return device_ != nullptr && writeError_.load() == 0; }

    PointerProblem whyNot() const override {
        if (const int error = writeError_.load(); device_ != nullptr && error != 0) {
            return {std::string("the virtual pointer stopped taking events: ") + std::strerror(error),
                    "Restart Penrelay."};
        }
        return problem_;
    }

    void inject(const PointerSteps& steps) override {
        if (!isAvailable()) return;
        if (!write_uinput_frames(libevdev_uinput_get_fd(device_.get()), steps)) {
            writeError_.store(errno);
        }
    }

private:
    int fd_ = -1;
    std::unique_ptr<libevdev_uinput, UinputDeleter> device_;
    PointerProblem problem_;
    std::atomic<int> writeError_{0};  // set by the injecting thread, read by any
};

}  // namespace

std::unique_ptr<PointerBackend> open_uinput_backend(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return std::make_unique<UinputBackend>(open_problem(path, errno));

    std::unique_ptr<libevdev, EvdevDeleter> dev(libevdev_new());
    if (dev == nullptr) {
        ::close(fd);
        return std::make_unique<UinputBackend>(PointerProblem{"out of memory", "Restart Penrelay."});
    }
    libevdev_set_name(dev.get(), DeviceName);
    libevdev_set_id_bustype(dev.get(), BUS_VIRTUAL);
    libevdev_enable_property(dev.get(), INPUT_PROP_POINTER);
    libevdev_enable_event_code(dev.get(), EV_REL, REL_X, nullptr);
    libevdev_enable_event_code(dev.get(), EV_REL, REL_Y, nullptr);
    libevdev_enable_event_code(dev.get(), EV_KEY, BTN_LEFT, nullptr);
    libevdev_enable_event_code(dev.get(), EV_KEY, BTN_RIGHT, nullptr);
    // Never pressed. A pointer with left and right buttons and no middle one
    // gets libinput's middle button emulation, always on, which holds each
    // press back until the next motion or a timeout to see whether the other
    // button follows: a stroke's first segment would come before its press.
    // With a middle button the emulation is a setting, off by default.
    libevdev_enable_event_code(dev.get(), EV_KEY, BTN_MIDDLE, nullptr);

    libevdev_uinput* created = nullptr;
    const int result = libevdev_uinput_create_from_device(dev.get(), fd, &created);
    if (result < 0) {
        ::close(fd);
        return std::make_unique<UinputBackend>(
            PointerProblem{"cannot create a virtual pointer through " + path + ": " + std::strerror(-result),
                           "Check that the kernel supports uinput (see dmesg)."});
    }
    return std::make_unique<UinputBackend>(fd, std::unique_ptr<libevdev_uinput, UinputDeleter>(created));
}
