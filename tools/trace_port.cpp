// --port: the program's own reader on a serial port, each event's trace line
// printed as it comes, until a stop signal or until the port fails.
#include "tools/trace_port.h"

#include "serial/BackgroundCommThread.h"
#include "tools/trace_output.h"

#include "platform/stop_request.h"

#include <chrono>
#include <cstdio>

namespace {

const char* what_failed(const ECommError& error) {
    switch (error.Code) {
    case ECommError::QueueStatusFailed: return "its status could not be read";
    case ECommError::ReadFailed: return "reading from it failed";
    default: return "it failed";
    }
}

void report_failure(const std::string& port, std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ECommError& e) {
        std::fprintf(stderr, "penrelay-trace: %s stopped working: %s (system error %u). Was the device unplugged?\n",
                     port.c_str(), what_failed(e), static_cast<unsigned>(e.SystemError));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "penrelay-trace: reading %s stopped: %s\n", port.c_str(), e.what());
    } catch (...) {
        std::fprintf(stderr, "penrelay-trace: reading %s stopped\n", port.c_str());
    }
}

}  // namespace

int trace_port(const TraceOptions& options) {
    // Before the reader's thread exists, so that it inherits the blocked signals.
    StopRequest stop;
    const std::string& port = *options.port;
    TPointerDecoder decoder;
    StdoutTraceSink sink;
    decoder.SetTraceSink(&sink);
    set_trace_injection(decoder, options.inject);
    decoder.ScaleFactor = options.scale;

    TBackgroundCommThread reader(decoder, [&port](const std::string& message) {
        std::fprintf(stderr, "penrelay-trace: %s: %s\n", port.c_str(), message.c_str());
    });
    // The port is closed, so this only stores the two.
    reader.Reconfigure(options.baud, port);

    reader.StartReading();
    // A carriage return the device did not take is reported, and reading goes
    // on as in the program; a port that did not open ends the tool.
    if (!reader.CommPort.IsOpen()) return 1;

    bool stopped = false;
    while (!(stopped = stop.Wait(std::chrono::milliseconds(50))) && !reader.Finished()) {
    }
    if (!stopped) {
        report_failure(port, reader.FatalException());
        return 1;
    }
    try {
        reader.StopReading();
    } catch (const ECommError& e) {
        std::fprintf(stderr, "penrelay-trace: %s could not be closed (system error %u)\n", port.c_str(),
                     static_cast<unsigned>(e.SystemError));
        return 1;
    }
    return 0;
}
