// COM for the calling thread for as long as the object lives: initialised
// (single-threaded apartment) when the thread has none yet, and uninitialised
// again only then. A thread that already has COM, in either kind of
// apartment, keeps it as it is.
#pragma once

namespace vcl_win32 {

class ComApartment {
public:
    ComApartment();  // throws Exception when COM cannot be initialised
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool initialised_ = false;
};

}  // namespace vcl_win32
