// Where the reader hands what it reads: the packet decoder, in the program
// the main window. The reader calls AppendBytes with every chunk it read,
// then DecodeBytes, both on its own thread; AppendBytes must copy the bytes.
#pragma once

#include <cstdint>

class TByteSink {
public:
    virtual void AppendBytes(const std::uint8_t* data, std::uint32_t count) = 0;
    virtual void DecodeBytes() = 0;

protected:
    ~TByteSink() = default;
};
