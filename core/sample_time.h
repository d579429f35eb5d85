// Positions in samples at an output's rate, and the player's milliseconds made from them.
// A sample is one frame: one value for every channel.
#pragma once

#include <cstdint>

#include "core/track_time.h"

namespace cue {

// Rates above this are no audio format anyone opens; they keep the products below in range.
constexpr std::uint32_t max_sample_rate = 1u << 22;

// The sample nearest to a position in its source's unit, at `rate` samples a second.
// Counts beyond 2^40 saturate (more than a year of audio at any rate).
std::int64_t samples_at(track_time position, std::uint32_t rate);

// floor(samples * 1000 / rate), saturated to 32 bits; 0 without a rate.
int ms_of_samples(std::int64_t samples, std::uint32_t rate);

// The sample nearest to `ms`.
std::int64_t samples_of_ms(std::int64_t ms, std::uint32_t rate);

}  // namespace cue
