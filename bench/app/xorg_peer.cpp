#include "xorg_peer.h"

#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace {

constexpr char Xorg[] = "/usr/lib/xorg/Xorg";
constexpr char DummyVideo[] = "/usr/lib/xorg/modules/drivers/dummy_drv.so";
constexpr char MouseInput[] = "/usr/lib/xorg/modules/input/mouse_drv.so";

// Only the devices named here: the serial mouse is the core pointer. (Named
// as CorePointer in the layout only: the same option in the device's own
// section as well makes this server crash while it reads the layout.)
std::string configuration(const std::string& device) {
    return R"(Section "ServerFlags"
  Option "AutoAddDevices" "false"
EndSection
Section "Device"
  Identifier "video"
  Driver "dummy"
  VideoRam 16384
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0 - 1000.0
  VertRefresh 5.0 - 200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "video"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 1280 1024
  EndSubSection
EndSection
Section "InputDevice"
  Identifier "serial mouse"
  Driver "mouse"
  Option "Device" ")" +
           device + R"("
  Option "Protocol" "Microsoft"
  Option "BaudRate" "115200"
  Option "Emulate3Buttons" "false"
  Option "AccelerationScheme" "none"
EndSection
Section "ServerLayout"
  Identifier "layout"
  Screen "screen"
  InputDevice "serial mouse" "CorePointer"
EndSection
)";
}

}  // namespace

bool XorgPeer::installed(std::string& missing) {
    for (const char* path : {Xorg, DummyVideo, MouseInput}) {
        if (::access(path, R_OK) != 0) {
            missing = path;
            return false;
        }
    }
    return true;
}

XorgPeer::XorgPeer() { std::ofstream(folder_.file("xorg.conf")) << configuration(device_.SlavePath()); }

XorgPeer::~XorgPeer() { server_.stop(); }

bool XorgPeer::start() {
    // Not a virtual terminal of its own: there is no console to show it on.
    return server_.start_server(
        Xorg, {"-config", folder_.file("xorg.conf"), "-logfile", folder_.file("xorg.log"), "-novtswitch", "-sharevts"});
}
