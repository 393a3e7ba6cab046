// transform: an object's attributes, the lines before its first chunk, and what they decide:
// whether the object is left out, whether its mirror is frozen, and the notices of what the
// SURF file will lack.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "transform/transform.h"

namespace transform {

// Words at the start of a line, as the converter compares them.
inline constexpr std::string_view kObjectWord = "Object ";

struct MirrorSettings {
  std::int32_t mode = 0;  // 0: none, 1: separate halves, 2: connected halves
  std::int64_t line = 0;
  bool axes_given = false;
  std::int32_t axes_value = 0;
  bool distance_given = false;
  double distance = 0;

  unsigned axes() const;
  bool mirrored() const;
  bool connected() const;
  // How far from a plane a vertex still lies on it.
  double within() const;
};

struct ObjectHead {
  std::string name;
  std::int64_t line = 0;
  MirrorSettings mirror;
  bool hidden = false;
  std::int64_t visible_line = 0;
  std::int32_t patch = 0;
  std::int64_t patch_line = 0;
  bool frame_moves_planes = false;

  // Starts an object from its "Object" line (its converter text).
  void begin(std::string_view text, std::int64_t line);
  // An attribute line (its converter text) of the object.
  void read_attribute(std::string_view text, std::int64_t line);
};

// What an object's attributes decide.
struct Resolution {
  bool skip = false;    // left out with all its lines
  bool freeze = false;  // its mirror is frozen
};

// Decides for `head` as `options` ask, telling `notices` (when not null) what the SURF file
// will lack, in the order of their lines.
Resolution resolve(const ObjectHead& head, const Options& options, NoticeSink* notices);

// The notice of a mirror that stays as stored.
Notice kept_notice(const ObjectHead& head, KeptBecause because, std::int64_t cause_line = 0);

}  // namespace transform
