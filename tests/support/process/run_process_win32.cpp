// run_process for Windows: CreateProcessA with three pipes. Each output pipe
// is drained by a thread of its own, so a child that fills one while we write
// its input cannot block us.
#include "run_process.h"

#include "child_process_win32.h"

#include <algorithm>
#include <thread>

namespace {

using namespace child_process;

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

    std::string environment = environment_block(extraEnv);
    const PROCESS_INFORMATION info = start_child(argv, {inRead.get(), outWrite.get(), errWrite.get()}, &environment);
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
