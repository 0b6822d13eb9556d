/*
 * Turns an argument list, an environment and three standard handles into a running Windows
 * process, and makes the pipes for those handles. start_child quotes the arguments through
 * command_line and hands CreateProcessA the block a caller got from environment_block. A pipe or a
 * process that cannot be made ends in a std::runtime_error with the GetLastError code.
 */
#include "child_process_win32.h"

#include <cstring>
#include <map>
#include <stdexcept>

namespace child_process {

std::string system_message(const char* what) { return std::string(what) + ": error " + std::to_string(GetLastError()); }

// Clearing h_ makes a second call do nothing, so an owner may close early and still leave the
// destructor to run.
void Handle::close() {
    if (h_ != nullptr && h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    h_ = nullptr;
}

void make_pipe(Handle& readEnd, Handle& writeEnd, bool childReads) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!CreatePipe(readEnd.out(), writeEnd.out(), &inherit, 0)) throw std::runtime_error(system_message("CreatePipe"));
    // CreatePipe made both ends inheritable. Were ours left so, a child reading its input would
    // also hold the write end and never see the end of the pipe.
    HANDLE ours = childReads ? writeEnd.get() : readEnd.get();
    if (!SetHandleInformation(ours, HANDLE_FLAG_INHERIT, 0))
        throw std::runtime_error(system_message("SetHandleInformation"));
}

namespace {

// One argument quoted so that the child's C runtime splits the command line
// back into the same argv (backslashes count only before a quote).
void append_quoted(std::string& line, const std::string& arg) {
    if (!line.empty()) line += ' ';
    // An empty argument needs the quotes too, or it would vanish from the child's argv.
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) {
        line += arg;
        return;
    }
    line += '"';
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Before a quote each backslash is doubled and one more escapes the quote: a\"b becomes
        // a\\\"b.
        if (c == '"')
            line.append(backslashes * 2 + 1, '\\');
        else
            line.append(backslashes, '\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, '\\');
    line += '"';
}

}  // namespace

std::string command_line(const std::vector<std::string>& argv) {
    std::string line;
    for (const auto& a : argv) append_quoted(line, a);
    return line;
}

std::string environment_block(const std::vector<std::string>& extraEnv) {
    std::map<std::string, std::string> vars;
    auto put = [&](const std::string& entry) {
        const std::size_t eq = entry.find('=', 1);  // "=C:=C:\\" entries start with '='
        if (eq == std::string::npos)
            vars.erase(entry);  // a bare name removes the variable
        else
            vars[entry.substr(0, eq)] = entry;
    };
    if (char* block = GetEnvironmentStringsA()) {
        for (const char* e = block; *e != '\0'; e += std::strlen(e) + 1) put(e);
        FreeEnvironmentStringsA(block);
    }
    // Applied after our own variables, so that these entries win; among themselves the last one
    // for a name does.
    for (const auto& e : extraEnv) put(e);
    std::string result;
    for (const auto& [name, entry] : vars) {
        result += entry;
        result += '\0';
    }
    // The block ends with an empty entry: A=1 and B=2 give A=1\0B=2\0\0.
    result += '\0';
    return result;
}

PROCESS_INFORMATION start_child(const std::vector<std::string>& argv, const StandardHandles& handles,
                                std::string* environment, const char* folder) {
    const std::string& program = argv.at(0);
    std::string commandLine = command_line(argv);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = handles.input;
    startup.hStdOutput = handles.output;
    startup.hStdError = handles.error;
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                        environment != nullptr ? environment->data() : nullptr, folder, &startup, &info))
        throw std::runtime_error("cannot start " + program + ": " + system_message("CreateProcessA"));
    return info;
}

void keep_desktop_from_children() { GetDesktopWindow(); }

}  // namespace child_process
