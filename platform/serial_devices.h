// The serial devices this system has now, by the names a port setting takes,
// for the port settings dialog to offer, and the device each port name
// stands for, so that it offers each once.
#pragma once

#include <string>
#include <vector>

#if defined(_WIN32)

// The COM names of the ports Windows has mapped (the values of
// HKLM\HARDWARE\DEVICEMAP\SERIALCOMM): "COM1", "COM2", ..., "COM12", by
// their number, as Device Manager names them. Empty when the key cannot be
// read.
std::vector<std::string> list_serial_devices();

// The device a port name stands for: on Windows the name itself.
inline std::string port_device(const std::string& portName) { return portName; }

#else

// The device paths of the serial ports present now: USB adapters
// (ttyUSB*), USB modems and CDC devices (ttyACM*), Bluetooth links
// (rfcomm*), and the built-in ports (ttyS*) that have a UART behind them;
// sorted by name, numbers by their value (ttyS2 before ttyS10). The roots
// stand for /dev and /sys, so that a test can use a tree of its own.
std::vector<std::string> list_serial_devices(const std::string& devRoot = "/dev", const std::string& sysRoot = "/sys");

// The device file a port name stands for: the name itself for a path, else
// the device of COMn (/dev/ttyS<n-1> or $PENRELAY_COMn); the name as given
// when it names none.
std::string port_device(const std::string& portName);

#endif
