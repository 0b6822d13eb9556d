#include "platform/x_pointer_backlog.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// XInput 2 events as libxcb hands them over: a generic event of the
// extension, whose first 32 bytes are followed by the full sequence number
// that libxcb puts in (4 bytes), then by the rest of the event.
constexpr unsigned GenericEvent = 35;
constexpr std::uint16_t ButtonPress = 4, ButtonRelease = 5, Motion = 6, Enter = 7, Leave = 8;

// Offsets in a device event (ButtonPress, ButtonRelease, Motion) and in a
// crossing event (Enter, Leave).
constexpr std::size_t ExtensionAt = 1, LengthAt = 4, TypeAt = 8, TimeAt = 12, DetailAt = 16;
constexpr std::size_t ButtonsLengthAt = 52, ButtonMaskAt = 84;
constexpr std::size_t FixedSize = 36;  // 32 bytes and the full sequence

template <class T>
T read(const unsigned char* bytes, std::size_t at) {
    T value;
    std::memcpy(&value, bytes + at, sizeof value);  // the server sends in our byte order
    return value;
}

// Buttons 1 to 3 held before the event, bit n for button n.
unsigned buttons_before(const unsigned char* event) {
    const std::size_t size = FixedSize + 4u * read<std::uint32_t>(event, LengthAt);
    const std::uint16_t words = read<std::uint16_t>(event, ButtonsLengthAt);
    if (words == 0 || ButtonMaskAt + 4 > size) return 0;
    return read<std::uint32_t>(event, ButtonMaskAt) & 0x0Eu;
}

}  // namespace

TXPointerBacklog::TXPointerBacklog(void* xcbConnection) {
    auto* connection = static_cast<xcb_connection_t*>(xcbConnection);
    if (connection == nullptr) return;
    static constexpr char name[] = "XInputExtension";
    xcb_query_extension_reply_t* reply =
        xcb_query_extension_reply(connection, xcb_query_extension(connection, sizeof name - 1, name), nullptr);
    if (reply != nullptr && reply->present) XInputOpcode = reply->major_opcode;
    std::free(reply);
}

TXPointerBacklog TXPointerBacklog::ForXInputOpcode(int opcode) {
    TXPointerBacklog backlog;
    backlog.XInputOpcode = opcode;
    return backlog;
}

bool TXPointerBacklog::Drop(const void* xcbEvent, Clock::time_point now, bool loopHeldUp) {
    const auto* event = static_cast<const unsigned char*>(xcbEvent);
    if (XInputOpcode < 0 || (event[0] & 0x7Fu) != GenericEvent || event[ExtensionAt] != XInputOpcode) return false;
    const std::uint16_t type = read<std::uint16_t>(event, TypeAt);
    const bool device = type == ButtonPress || type == ButtonRelease || type == Motion;
    if (!device && type != Enter && type != Leave) return false;

    // How long the event waited: the server's clock and ours differ by a
    // constant, which the least difference seen stands for. Both are taken
    // in milliseconds modulo 2^32, as the server counts them.
    const auto ours = static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
    const std::uint32_t difference = ours - read<std::uint32_t>(event, TimeAt);
    if (LeastDifference == std::numeric_limits<std::int64_t>::max()) LeastDifference = difference;
    // Relative to the least so far, which is never far off.
    const auto waited = static_cast<std::int32_t>(difference - static_cast<std::uint32_t>(LeastDifference));
    if (waited < 0) LeastDifference = difference;
    const std::chrono::milliseconds delay(std::max<std::int32_t>(waited, 0));

    if (!Dropping && (delay > MostDelay || loopHeldUp)) Dropping = true;
    if (Dropping) {
        if (device && delay <= FreshAgain && !loopHeldUp && buttons_before(event) == ButtonsTold) {
            Dropping = false;
        } else {
            ++DroppedEvents;
            return true;
        }
    }
    if (type == ButtonPress || type == ButtonRelease) {
        const std::uint32_t button = read<std::uint32_t>(event, DetailAt);
        if (button >= 1 && button <= 3) {
            if (type == ButtonPress)
                ButtonsTold |= 1u << button;
            else
                ButtonsTold &= ~(1u << button);
        }
    }
    return false;
}
