#include "vcl/win32/ComApartment.h"

#include "vcl/SysUtils.h"
#include "vcl/win32/ComError.h"

#include <objbase.h>

namespace vcl_win32 {

ComApartment::ComApartment() {
    const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    // RPC_E_CHANGED_MODE: the thread is in the multithreaded apartment, which
    // serves as well; it is not ours to end.
    if (result == RPC_E_CHANGED_MODE) return;
    if (FAILED(result)) throw Exception(com_error_text("COM could not be initialised", result));
    initialised_ = true;  // S_OK, or S_FALSE when it already was: both are balanced
}

ComApartment::~ComApartment() {
    if (initialised_) CoUninitialize();
}

}  // namespace vcl_win32
