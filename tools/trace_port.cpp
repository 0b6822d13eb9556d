// --port: the program's own reader on a serial port, each event's trace line
// printed as it comes, until a stop signal or until the port fails.
#include "tools/trace_port.h"

#include "serial/BackgroundCommThread.h"
#include "tools/trace_output.h"

#include "platform/port_diagnosis.h"
#include "platform/close_requests.h"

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

// What a start that failed was doing.
const char* what_did_not_start(const ECommError& error) {
    switch (error.Code) {
    case ECommError::OpenFailed: return "cannot open";
    case ECommError::GetStateFailed:
    case ECommError::SetStateFailed: return "cannot set the line (rate, 8N1) of";
    case ECommError::SetupQueuesFailed:
    case ECommError::SetTimeoutsFailed: return "cannot set up";
    case ECommError::WriteFailed: return "cannot wake the device (write a carriage return) on";
    default: return "cannot start reading";
    }
}

// The system's reason in words; for a line that refuses the rate, that.
std::string reason_of(const ECommError& error, std::uint32_t baud) {
    if (error.Code == ECommError::SetStateFailed && error.SystemError == ERROR_INVALID_PARAMETER)
        return "unsupported rate (" + std::to_string(baud) + " baud)";
    return error.SystemReason;
}

// "cannot open COM1 (/dev/ttyS0): No such file or directory. <advice>"
void report_start_failure(const std::string& port, std::uint32_t baud, const ECommError& error) {
    const std::string device = port_device(port);
    const std::string named = device == port ? port : port + " (" + device + ")";
    const std::string advice =
        error.Code == ECommError::OpenFailed ? port_open_advice(port, error.SystemError) : std::string();
    std::fprintf(stderr, "penrelay-trace: %s %s: %s.%s%s\n", what_did_not_start(error), named.c_str(),
                 reason_of(error, baud).c_str(), advice.empty() ? "" : " ", advice.c_str());
}

void report_failure(const std::string& port, std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ECommError& e) {
        std::fprintf(stderr, "penrelay-trace: %s stopped working: %s: %s. Was the device unplugged?\n", port.c_str(),
                     what_failed(e), e.SystemReason.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "penrelay-trace: reading %s stopped: %s\n", port.c_str(), e.what());
    } catch (...) {
        std::fprintf(stderr, "penrelay-trace: reading %s stopped\n", port.c_str());
    }
}

}  // namespace

TraceEnd trace_port(const TraceOptions& options, TracePicture* picture) {
    // Ctrl+C, a kill or the terminal going away end the reading in order.
    TCloseRequests stop;
    const std::string& port = *options.port;
    TPointerDecoder decoder;
    StdoutTraceSink sink;
    decoder.SetTraceSink(&sink);
    send_trace_events(decoder, options.inject, picture);
    decoder.ScaleFactor = options.scale;

    // The reader's own message (the program's message box) says less than
    // the failure it leaves, which is reported below.
    TBackgroundCommThread reader(decoder, [](const std::string&) {});
    // The port is closed, so this only stores the two.
    reader.Reconfigure(options.baud, port);

    reader.StartReading();
    // A carriage return the device did not take is reported, and reading goes
    // on as in the program; a port that did not open ends the tool.
    if (const auto& failure = reader.StartFailure()) report_start_failure(port, options.baud, *failure);
    if (!reader.CommPort.IsOpen()) return {1, false};

    bool stopped = false;
    while (!(stopped = stop.Wait(std::chrono::milliseconds(50)) != 0) && !reader.Finished()) {
    }
    if (!stopped) {
        report_failure(port, reader.FatalException());
        return {1, true};
    }
    try {
        reader.StopReading();
    } catch (const ECommError& e) {
        std::fprintf(stderr, "penrelay-trace: %s could not be closed: %s\n", port.c_str(), e.SystemReason.c_str());
        return {1, true};
    }
    return {0, true};
}
