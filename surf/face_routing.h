// surf: the state of the routed face passes, which read "face.$$$" once and hand each face
// to the pass that takes it through unnamed scratch files.
#pragma once

#include <array>
#include <cstdint>

#include "platform/scratch_file.h"

namespace surf {

// How stage 2 runs its face passes: routed where the face lines allow it, or pass by pass
// as the reference that the routed way is checked against.
enum class FaceWay { kRouted, kPassByPass };

// Scratch files open at once, one per pass of the current round; passes beyond them wait
// in the overflow file for a later round.
inline constexpr int kBucketFiles = 32;

struct FaceRouting {
  bool active = false;           // the passes so far were routed
  std::int32_t next_pass = 0;    // zero-based material number of the next face pass
  std::int32_t round_first = 0;  // pass of bucket 0 in this round
  std::array<platform::ScratchFile, kBucketFiles> buckets;  // index texts, one line per face
  platform::ScratchFile overflow;  // "pass index-text" lines of the passes of later rounds
};

}  // namespace surf
