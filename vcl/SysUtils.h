// Errors, number conversions and file-name helpers of the framework.
#pragma once

#include <exception>
#include <string>
#include <string_view>

// The root of the framework's errors: a message meant for the user.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : Message(std::move(message)) {}
    const char* what() const noexcept override { return Message.c_str(); }

    std::string Message;
};

class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Decimal with optional leading blanks and sign, or hexadecimal after "$" or
// "0x"; nothing may follow the digits, and the value must fit a signed 32-bit
// integer. Anything else raises EConvertError "'<text>' is not a valid
// integer value".
int StrToInt(std::string_view text);

std::string IntToStr(int value);

// The file-name part of a path: what follows the last folder separator.
std::string ExtractFileName(std::string_view path);

// The folder part of a path, with its last separator: what comes before the
// file name (empty for a bare file name).
std::string ExtractFilePath(std::string_view path);

// The path with the part of its file name from the last dot on replaced by
// extension, or extension appended when the file name has no dot.
std::string ChangeFileExt(std::string_view path, std::string_view extension);
