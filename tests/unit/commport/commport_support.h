// What the TCommPort tests share: catching ECommError, whether a device is
// held, and a port open at 115200 on a pty.
#pragma once

#include "pty_pair.h"
#include "serial/CommPort.h"
#include "wine_behaviour.h"

#include <gtest/gtest.h>

#include <string>

inline constexpr const char* SecondOpenerUnderWine = "Wine lets a second opener have a COM port opened without sharing";

inline ECommError::ErrorKind kind_of(const ECommError& e) { return static_cast<ECommError::ErrorKind>(e.Code); }

// Runs f and gives the kind of ECommError it raised; fails if it raised none.
template <typename F>
ECommError raised_by(F&& f) {
    try {
        f();
    } catch (const ECommError& e) {
        return e;
    }
    ADD_FAILURE() << "no ECommError raised";
    SetLastError(0);
    return ECommError(ECommError::ErrorKind(0));
}

// The device is not held: another exclusive opener gets it. (Under Wine
// anyone gets it: there the answer shows nothing, and the case says so.)
inline bool device_is_free(const std::string& name) {
    if (running_under_wine()) note_wine_difference(SecondOpenerUnderWine);
    TCommPort other;
    other.SetPortName(name);
    try {
        other.Open();
    } catch (const ECommError&) {
        return false;
    }
    return true;
}

class OpenPort : public ::testing::Test {
protected:
    void SetUp() override {
        port.SetPortName(pty.SlavePath());
        port.SetBaud(115200);
        port.Open();
    }
    PtyPair pty;
    TCommPort port;
};
