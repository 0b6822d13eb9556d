// penrelay-trace: shows what a device sends, one line per pointer event, in
// the same form as the program's own trace, and on request a picture of the
// pointer's path.
#include "tools/trace_file.h"
#include "tools/trace_options.h"
#include "tools/trace_output.h"
#include "tools/trace_picture_file.h"
#include "tools/trace_port.h"

#include "platform/binary_stdio.h"
#include "platform/debug_log.h"
#include "platform/standard_streams.h"

#include <cstdio>
#include <optional>

int main(int argc, char** argv) {
    keep_standard_streams_open();
    debug_log::start("penrelay-trace");
    // Trace lines end in LF on every platform, so that they compare byte for byte.
    set_binary_mode(stdout);
    std::string error;
    const auto options = parse_trace_options(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "penrelay-trace: %s\n%s", error.c_str(), trace_usage);
        return 2;
    }
    if (options->help) {
        std::fputs(trace_usage, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (options->inject && !trace_injection_ready()) return 1;

    // A picture that cannot be written is said before anything is read.
    std::optional<PictureFile> pictureFile;
    if (options->picture) {
        pictureFile.emplace(*options->picture, *picture_format(*options->picture));
        if (!pictureFile->prepare()) return 1;
    }
    TracePicture picture;
    TracePicture* const drawn = pictureFile ? &picture : nullptr;
    const TraceEnd end = options->port ? trace_port(*options, drawn) : trace_file(*options, drawn);
    if (pictureFile && end.opened) {
        picture.finish();
        if (!pictureFile->write(picture, options->scale)) return 1;
    }
    return end.status;
}
