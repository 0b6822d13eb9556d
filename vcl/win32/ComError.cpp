/*
 * Builds the one-line text an exception carries when a COM or imaging call fails. A code is looked
 * up first in a fixed table of imaging codes and, if that gives nothing, in the system's message
 * table. The number itself is appended in either case, so a failure without any text can still be
 * identified.
 */
#include "vcl/win32/ComError.h"

#include <wincodec.h>

#include <cstdio>

namespace vcl_win32 {

namespace {

// The system has no message text for the Imaging Component's own codes.
const char* imaging_reason(HRESULT code) {
    switch (code) {
    case WINCODEC_ERR_COMPONENTNOTFOUND: return "no decoder recognises the data";
    case WINCODEC_ERR_UNKNOWNIMAGEFORMAT: return "unknown picture format";
    case WINCODEC_ERR_BADHEADER: return "damaged picture header";
    case WINCODEC_ERR_BADIMAGE: return "damaged picture";
    case WINCODEC_ERR_BADSTREAMDATA: return "damaged picture data";
    case WINCODEC_ERR_STREAMREAD: return "the data end too soon";
    case WINCODEC_ERR_FRAMEMISSING: return "no picture in the data";
    case WINCODEC_ERR_IMAGESIZEOUTOFRANGE: return "picture size out of range";
    case WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT: return "unsupported pixel format";
    case WINCODEC_ERR_UNSUPPORTEDOPERATION: return "unsupported operation";
    case WINCODEC_ERR_INTERNALERROR: return "internal error of the decoder";
    default: return nullptr;
    }
}

std::string system_reason(HRESULT code) {
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // here, hence the cast of a char** below. The buffer must go back through LocalFree once it is
    // copied.
    char* text = nullptr;
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string reason = length > 0 && text != nullptr ? std::string(text, length) : "unknown error";
    if (text != nullptr) LocalFree(text);
    // System texts usually end in a full stop and a line break, which would split the message
    // inside its parentheses: "Access is denied.\r\n" becomes "Access is denied".
    while (!reason.empty() &&
           (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ' || reason.back() == '.'))
        reason.pop_back();
    return reason;
}

}  // namespace

std::string com_error_text(const std::string& what, HRESULT code) {
    const char* known = imaging_reason(code);
    // "0x", eight digits and the terminator take 11 characters.
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(code));
    return what + " (" + (known != nullptr ? std::string(known) : system_reason(code)) + ", " + hex + ")";
}

}  // namespace vcl_win32
