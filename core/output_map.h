// Which part of the delegate's stream each byte written to the player's output came from.
// Bytes before a track's start are dropped and a DSP may stretch what it is given, so the
// player's output and the delegate's stream are not one offset apart; this map keeps a mark
// per run of bytes and answers where the listener is in the delegate's stream, from how
// much the output has played.
//
// Runs that continue the one before at the same ratio extend it, so a stream written
// without drops, or through a DSP that keeps its ratio, holds one mark. The oldest marks go
// when the ring is full: it holds a mark a block for a minute of audio, which the player's
// output has played long before.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace cue {

class output_map {
public:
    // The output restarts: nothing written, and its first byte will be `origin` in the
    // delegate's stream.
    void reset(std::int64_t origin);

    // `output_bytes` more were written, made from the `source_bytes` at `source_start`.
    void add(std::int64_t output_bytes, std::int64_t source_start, std::int64_t source_bytes);

    std::int64_t written() const { return written_; }

    // The position in the delegate's stream just past what the output has played, once it
    // has played `played` bytes (clamped to what was written). Nothing written: the origin.
    std::int64_t source_after(std::int64_t played) const;

private:
    struct mark {
        std::int64_t output_start;
        std::int64_t output_bytes;
        std::int64_t source_start;
        std::int64_t source_bytes;
    };
    static constexpr std::size_t capacity = 4096;

    const mark& at(std::size_t i) const { return marks_[(first_ + i) % capacity]; }
    mark& at(std::size_t i) { return marks_[(first_ + i) % capacity]; }

    std::array<mark, capacity> marks_{};
    std::size_t first_ = 0;
    std::size_t count_ = 0;
    std::int64_t origin_ = 0;
    std::int64_t written_ = 0;
};

}  // namespace cue
