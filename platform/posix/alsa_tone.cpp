/*
 * Synthesises a mono 16-bit sine piece by piece and plays it on ALSA's default device.
 * play_alsa_tone opens the device, write_tone moves samples from SineSource into its buffer, and
 * play_out then waits for that buffer to empty. Both loops watch the same deadline, so a stalled
 * device cannot hold the caller much beyond it.
 */
#include "platform/posix/alsa_tone.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <mutex>
#include <numbers>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr unsigned kRate = 48000;
constexpr double kAmplitude = 0.3 * 32767;  // a signal, not a blast
constexpr double kFadeSeconds = 0.005;      // no click at either end

// ALSA reports its failures on stderr; ours go to the caller as a result.
void quiet(const char*, int, const char*, int, const char*, ...) {}

// Capped at 100 ms so that the loops look at the clock again soon. A deadline already past gives
// 0, since snd_pcm_wait takes a negative timeout as no limit.
int ms_until(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 100));
}

class SineSource {
public:
    SineSource(unsigned frequency, std::size_t frames)
        : step_(2 * std::numbers::pi * frequency / kRate), frames_(frames) {}

    std::size_t fill(std::int16_t* out, std::size_t max) {
        std::size_t n = std::min(max, frames_ - next_);
        const double fade_frames = kFadeSeconds * kRate;
        for (std::size_t i = 0; i < n; ++i, ++next_) {
            // Frames to the nearer end of the tone. The fade spans 0.005 * 48000 = 240 frames, so
            // frame 0 and the last are silent, frame 120 has gain 0.5 and frame 240 of a long tone
            // has full gain.
            double edge = std::min<double>(next_, frames_ - 1 - next_);
            double gain = std::min(1.0, edge / fade_frames);
            out[i] = static_cast<std::int16_t>(std::lround(kAmplitude * gain * std::sin(step_ * next_)));
        }
        return n;
    }
    bool done() const { return next_ == frames_; }

private:
    double step_;
    std::size_t frames_;
    std::size_t next_ = 0;
};

void write_tone(snd_pcm_t* pcm, SineSource& source, Clock::time_point deadline) {
    std::array<std::int16_t, 1024> chunk{};
    std::size_t have = 0;
    std::size_t offset = 0;
    while (Clock::now() < deadline) {
        if (offset == have) {
            if (source.done()) return;
            have = source.fill(chunk.data(), chunk.size());
            offset = 0;
        }
        // May accept fewer frames than offered; offset keeps the rest for the next round.
        snd_pcm_sframes_t r = snd_pcm_writei(pcm, chunk.data() + offset, have - offset);
        if (r == -EAGAIN) {
            snd_pcm_wait(pcm, ms_until(deadline));
        } else if (r < 0) {
            // Recovers from an underrun or a suspend. The offset has not moved, so the same
            // samples are offered again.
            if (snd_pcm_recover(pcm, static_cast<int>(r), 1) < 0) return;
        } else {
            offset += static_cast<std::size_t>(r);
        }
    }
}

// Lets what is queued play out, up to the deadline.
void play_out(snd_pcm_t* pcm, Clock::time_point deadline) {
    // A tone shorter than the device's buffer never reaches the start threshold.
    if (snd_pcm_state(pcm) == SND_PCM_STATE_PREPARED) snd_pcm_start(pcm);
    while (Clock::now() < deadline) {
        snd_pcm_sframes_t delay = 0;
        if (snd_pcm_delay(pcm, &delay) < 0 || delay <= 0) return;
        // The delay is in frames: 4800 of them give 101 ms, the extra 1 making up for the division
        // rounding down.
        auto queued = milliseconds(1 + delay * 1000 / kRate);
        std::this_thread::sleep_for(std::min(queued, milliseconds(ms_until(deadline) + 1)));
    }
}

}  // namespace

bool play_alsa_tone(unsigned frequency, milliseconds duration, Clock::time_point deadline) {
    static std::once_flag silenced;
    std::call_once(silenced, [] { snd_lib_error_set_handler(quiet); });

    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return false;
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 1, 100000) < 0) {
        snd_pcm_close(pcm);
        return false;
    }
    // 500 ms become 24000 frames; multiplying before dividing keeps the fraction of a second.
    SineSource source(frequency, static_cast<std::size_t>(duration.count()) * kRate / 1000);
    write_tone(pcm, source, deadline);
    play_out(pcm, deadline);
    // Discards what is still queued at the deadline, so that closing has nothing left to play.
    snd_pcm_drop(pcm);
    snd_pcm_close(pcm);
    return true;
}
