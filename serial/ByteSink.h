// Where the reader hands what it reads: the packet decoder, in the program
// the main window. The reader calls AppendBytes with every chunk it read,
// then DecodeBytes, both on its own thread; AppendBytes must copy the bytes.
// ReadingStopped comes whenever reading stops (a pause, the thread's end,
// by an error or on request), on whichever thread stopped it, never while
// the other two run.
#pragma once

#include <cstdint>

class TByteSink {
public:
    virtual void AppendBytes(const std::uint8_t* data, std::uint32_t count) = 0;
    virtual void DecodeBytes() = 0;
    virtual void ReadingStopped() {}

protected:
    ~TByteSink() = default;
};
