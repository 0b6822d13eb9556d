// run_process for Windows: CreateProcessA with three pipes. Each output pipe
// is drained by a thread of its own, so a child that fills one while we write
// its input cannot block us.
#include "run_process.h"

#include "platform/platform.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>
#include <thread>

namespace {

std::string system_message(const char* what) {
    return std::string(what) + ": error " + std::to_string(GetLastError());
}

class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE h) : h_(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { close(); }
    HANDLE get() const { return h_; }
    HANDLE* out() { return &h_; }
    void close() {
        if (h_ != nullptr && h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
        h_ = nullptr;
    }

private:
    HANDLE h_ = nullptr;
};

// Our end of a pipe stays private; the child's end is inherited.
void make_pipe(Handle& readEnd, Handle& writeEnd, bool childReads) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!CreatePipe(readEnd.out(), writeEnd.out(), &inherit, 0)) throw std::runtime_error(system_message("CreatePipe"));
    HANDLE ours = childReads ? writeEnd.get() : readEnd.get();
    if (!SetHandleInformation(ours, HANDLE_FLAG_INHERIT, 0))
        throw std::runtime_error(system_message("SetHandleInformation"));
}

// One argument quoted so that the child's C runtime splits the command line
// back into the same argv (backslashes count only before a quote).
void append_quoted(std::string& line, const std::string& arg) {
    if (!line.empty()) line += ' ';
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
        if (c == '"') line.append(backslashes * 2 + 1, '\\');
        else line.append(backslashes, '\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, '\\');
    line += '"';
}

// This process's environment with extraEnv's entries added; an entry names a
// variable that it replaces.
std::string environment_block(const std::vector<std::string>& extraEnv) {
    std::map<std::string, std::string> vars;
    auto put = [&](const std::string& entry) {
        const std::size_t eq = entry.find('=', 1);  // "=C:=C:\\" entries start with '='
        vars[entry.substr(0, eq)] = entry;
    };
    if (char* block = GetEnvironmentStringsA()) {
        for (const char* e = block; *e != '\0'; e += std::strlen(e) + 1) put(e);
        FreeEnvironmentStringsA(block);
    }
    for (const auto& e : extraEnv) put(e);
    std::string result;
    for (const auto& [name, entry] : vars) {
        result += entry;
        result += '\0';
    }
    result += '\0';
    return result;
}

// Under Wine the desktop process starts with the first program that uses
// windows, after a moment without one, and keeps that program's Unix
// descriptors: started by a child, it would hold the child's end of our
// pipes, and our reads would never see their end. Connecting this process to
// the desktop first starts it here if needed and keeps it running while we
// do. (On Windows this only looks the desktop up.)
void keep_desktop_from_children() { GetDesktopWindow(); }

void drain(HANDLE pipe, std::string& into) {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) into.append(buffer, got);
}

}  // namespace

ProcessResult run_process(const std::vector<std::string>& argv, const std::string& input,
                          const std::vector<std::string>& extraEnv) {
    keep_desktop_from_children();
    Handle inRead, inWrite, outRead, outWrite, errRead, errWrite;
    make_pipe(inRead, inWrite, true);
    make_pipe(outRead, outWrite, false);
    make_pipe(errRead, errWrite, false);

    std::string commandLine;
    for (const auto& a : argv) append_quoted(commandLine, a);
    std::string environment = environment_block(extraEnv);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inRead.get();
    startup.hStdOutput = outWrite.get();
    startup.hStdError = errWrite.get();
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(argv.at(0).c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, environment.data(),
                        nullptr, &startup, &info))
        throw std::runtime_error("cannot start " + argv[0] + ": " + system_message("CreateProcessA"));
    Handle process(info.hProcess);
    Handle thread(info.hThread);
    // Only the child holds these now, so its exit ends our reads.
    inRead.close();
    outWrite.close();
    errWrite.close();

    ProcessResult result;
    std::thread outReader(drain, outRead.get(), std::ref(result.out));
    std::thread errReader(drain, errRead.get(), std::ref(result.err));
    std::size_t written = 0;
    while (written < input.size()) {
        DWORD put = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(input.size() - written, 1 << 16));
        if (!WriteFile(inWrite.get(), input.data() + written, chunk, &put, nullptr)) break;  // child stopped reading
        written += put;
    }
    inWrite.close();
    outReader.join();
    errReader.join();

    WaitForSingleObject(process.get(), INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process.get(), &code)) result.exitStatus = static_cast<int>(code);
    return result;
}
