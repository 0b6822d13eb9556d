// The pointer path: received bytes in a ring, the three-byte packet framing of
// the serial-mouse protocol, and one injected pointer event per packet.
//
// Free of Qt so that it builds and is tested on its own and for Windows. The
// main window derives from it; the reader thread feeds it.
#pragma once

#include "platform/platform.h"
#include "serial/ByteSink.h"

#include <atomic>
#include <cstdint>

// Receives each event's trace line. Implementations must copy the line and
// return without waiting for another thread.
class TTraceSink {
public:
    virtual void PostTraceLine(const char* line) noexcept = 0;

protected:
    ~TTraceSink() = default;
};

using MouseEventFn = void (*)(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extraInfo);

class TPointerDecoder : public TByteSink {
public:
    static constexpr std::int32_t RingSize = 10000;

    TPointerDecoder();
    virtual ~TPointerDecoder() = default;
    TPointerDecoder(const TPointerDecoder&) = delete;
    TPointerDecoder& operator=(const TPointerDecoder&) = delete;

    // Copies count bytes into the ring. A chunk longer than the ring can hold
    // unread is decoded slice by slice as it is copied, so no byte is lost.
    void AppendBytes(const std::uint8_t* data, std::uint32_t count) override;
    // Decodes every unread byte; one pointer event per completed packet.
    void DecodeBytes() override;
    // Lets go of every button that an event pressed and none has released:
    // a pen held down when the device goes away must not leave the desktop's
    // button down. The decoder block is left alone, so a pen still down when
    // reading resumes gives no new press until it is lifted; the release
    // that lifting reports is not injected a second time.
    void ReadingStopped() override;

    // Where events and trace lines go. The defaults are the system's pointer
    // and no trace; tests and tools put their own in.
    void SetMouseEventFunction(MouseEventFn fn) { Inject = fn; }
    void SetTraceSink(TTraceSink* sink) { TraceSink = sink; }

protected:
    void DecodePacket();
    void EmitPointerEvent();

public:
    // The decoder block. All zero at construction and never reset: a packet
    // begun before a pause of reading is finished by the bytes after it.
    bool LeftDown;
    bool RightDown;
    std::int32_t DeltaX;
    std::int32_t DeltaY;
    bool PrevLeft;
    bool PrevRight;
    std::int32_t PrevDeltaX;
    std::int32_t PrevDeltaY;
    std::int32_t ParseState;
    std::uint8_t PacketBytes[3];
    std::uint8_t ByteRing[RingSize];
    std::int32_t WriteIndex;
    std::int32_t ReadIndex;
    // Written by the window's thread, read once per event by the reader's.
    std::atomic<std::int32_t> ScaleFactor;
    char TraceText[1000];

private:
    MouseEventFn Inject;
    TTraceSink* TraceSink;
    // What the injected events hold down now, which a stop of reading may
    // make differ from PrevLeft and PrevRight.
    bool HeldLeft = false;
    bool HeldRight = false;
};

// Exactly the 32-bit two's-complement product, also where the factor from the
// settings file is large enough to overflow.
std::int32_t scaled_movement(std::int32_t delta, std::int32_t factor);
