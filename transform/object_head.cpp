// transform: object attributes and the notices they give.
#include "transform/object_head.h"

#include <algorithm>
#include <vector>

#include "text/numbers.h"
#include "transform/mirror.h"

namespace transform {
namespace {

constexpr std::string_view kMirrorWord = "mirror";
constexpr std::string_view kMirrorAxisWord = "mirror_axis";
constexpr std::string_view kMirrorDistanceWord = "mirror_dis";
constexpr std::string_view kVisibleWord = "visible";
constexpr std::string_view kPatchWord = "patch";
constexpr std::string_view kRotationWord = "rotation";
constexpr std::string_view kTranslationWord = "translation";
constexpr std::string_view kLocalFramePrefix = "local";

constexpr std::int32_t kNoMirror = 0;
constexpr std::int32_t kMirrorSeparate = 1;
constexpr std::int32_t kMirrorConnected = 2;
constexpr std::int32_t kHiddenValue = 0;
// A mirror without a mirror_axis line mirrors left and right.
constexpr unsigned kDefaultMirrorAxes = kAxisX;
// The most notices one object gives when its attributes are known: hidden, subdivided and
// mirrored.
constexpr std::size_t kHeadNotices = 3;

// "0 0 0" in any spelling of zero: a rotation or translation that changes nothing.
bool all_zero(std::string_view values) {
  std::vector<std::string_view> fields = blank_fields(values);
  if (fields.size() != kAxes)
    return false;
  for (std::string_view field : fields) {
    double value = 0;
    if (!read_decimal(field, value) || value != 0.0)
      return false;
  }
  return true;
}

Notice notice_for(const ObjectHead& head, NoticeKind kind, std::int64_t line) {
  Notice n;
  n.kind = kind;
  n.line = line;
  n.object = head.name;
  n.axes = head.mirror.axes();
  return n;
}

}  // namespace

unsigned MirrorSettings::axes() const {
  return (axes_given ? static_cast<unsigned>(axes_value) : kDefaultMirrorAxes) & kAllAxes;
}

bool MirrorSettings::mirrored() const {
  return mode != kNoMirror && axes() != 0;
}

bool MirrorSettings::connected() const {
  return mode == kMirrorConnected;
}

double MirrorSettings::within() const {
  return distance_given ? std::max(distance, 0.0) : 0.0;
}

// The name in an object line: what stands between its quotes.
void ObjectHead::begin(std::string_view text, std::int64_t at) {
  *this = ObjectHead{};
  line = at;
  std::string_view rest = text.substr(kObjectWord.size());
  std::size_t open = rest.find('"');
  if (open != std::string_view::npos) {
    std::size_t close = rest.find('"', open + 1);
    name = rest.substr(open + 1,
                       close == std::string_view::npos ? std::string_view::npos : close - open - 1);
    return;
  }
  std::size_t end = rest.find_last_not_of(" {");
  name = rest.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

void ObjectHead::read_attribute(std::string_view text, std::int64_t at) {
  std::size_t blank = text.find(' ');
  std::string_view word = text.substr(0, blank);
  std::string_view value =
      blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
  if (word == kMirrorWord) {
    mirror.mode = text::atoi_saturating(value);
    mirror.line = at;
  } else if (word == kMirrorAxisWord) {
    mirror.axes_given = true;
    mirror.axes_value = text::atoi_saturating(value);
  } else if (word == kMirrorDistanceWord) {
    std::vector<std::string_view> fields = blank_fields(value);
    mirror.distance_given = !fields.empty() && read_decimal(fields[0], mirror.distance);
  } else if (word == kVisibleWord) {
    hidden = text::atoi_saturating(value) == kHiddenValue;
    visible_line = at;
  } else if (word == kPatchWord) {
    patch = text::atoi_saturating(value);
    patch_line = at;
  } else if (word == kRotationWord || word == kTranslationWord) {
    if (!all_zero(value))
      frame_moves_planes = true;
  } else if (word.substr(0, kLocalFramePrefix.size()) == kLocalFramePrefix) {
    frame_moves_planes = true;
  }
}

Notice kept_notice(const ObjectHead& head, KeptBecause because, std::int64_t cause_line) {
  Notice n = notice_for(head, NoticeKind::kMirrorKept, head.mirror.line);
  n.because = because;
  n.cause_line = cause_line;
  if (because == KeptBecause::kUnknownMode)
    n.value = head.mirror.mode;
  return n;
}

Resolution resolve(const ObjectHead& head, const Options& options, NoticeSink* notices) {
  Resolution decided;
  if (options.skip_hidden && head.hidden) {
    decided.skip = true;
    return decided;
  }
  Notice found[kHeadNotices];
  std::size_t count = 0;
  if (head.hidden)
    found[count++] = notice_for(head, NoticeKind::kHidden, head.visible_line);
  if (head.patch > 0) {
    found[count] = notice_for(head, NoticeKind::kSubdivided, head.patch_line);
    found[count++].value = head.patch;
  }
  const MirrorSettings& mirror = head.mirror;
  if (mirror.mirrored()) {
    if (!options.freeze_mirror)
      found[count++] = notice_for(head, NoticeKind::kMirrored, mirror.line);
    else if (head.frame_moves_planes)
      found[count++] = kept_notice(head, KeptBecause::kFrameMovesPlanes);
    else if (mirror.mode != kMirrorSeparate && mirror.mode != kMirrorConnected)
      found[count++] = kept_notice(head, KeptBecause::kUnknownMode);
    else
      decided.freeze = true;
  }
  if (notices == nullptr)
    return decided;
  std::stable_sort(found, found + count,
                   [](const Notice& a, const Notice& b) { return a.line < b.line; });
  for (std::size_t k = 0; k < count; ++k)
    notices->notice(found[k]);
  return decided;
}

}  // namespace transform
