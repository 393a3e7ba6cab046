// cli: the warning lines, in the form compilers use, so that editors can jump to the line.
#include "cli/warnings.h"

#include <algorithm>
#include <vector>

#include "platform/console.h"

namespace cli {
namespace {

using transform::KeptBecause;
using transform::Notice;
using transform::NoticeKind;

constexpr std::string_view kWarning = "warning: ";
constexpr std::string_view kAxisNames[] = {"X", "Y", "Z"};

// What one object lacks, and what a kind of objects lacks, after its subject.
struct Texts {
  const char* one;
  const char* many;
};

constexpr Texts kMirrored = {
    "is mirrored (%AXES%); only its stored half is converted; --freeze-mirror converts the "
    "whole",
    "are mirrored; only their stored halves are converted; --freeze-mirror converts them "
    "whole"};
constexpr Texts kHidden = {
    "is hidden; it is converted like a visible one; --skip-hidden leaves it out",
    "are hidden; they are converted like visible ones; --skip-hidden leaves them out"};
constexpr Texts kSubdivided = {
    "is subdivided (patch %VALUE%); only its control cage is converted, not the smooth surface",
    "are subdivided (patch); only their control cages are converted"};
// A mirror kept as stored, after "is mirrored (...); only its stored half is converted; "
// or "are mirrored, and only their stored halves are converted: ".
constexpr Texts kFrameMovesPlanes = {
    "its rotation, translation or local frame moves the mirror planes",
    "their rotations, translations or local frames move the mirror planes"};
constexpr Texts kUnknownMode = {"its mirror mode %VALUE% is neither 1 (separate) nor 2 (connected)",
                                "their mirror modes are neither 1 (separate) nor 2 (connected)"};
constexpr Texts kVerticesNotRead = {
    "its vertex chunk holds a line that is not three numbers (line %CAUSE%)",
    "their vertex chunks hold lines that are not three numbers"};
constexpr Texts kBinaryNotRead = {"its binary vertex chunk cannot be read",
                                  "their binary vertex chunks cannot be read"};
constexpr Texts kBinaryBeyondRange = {
    "its binary vertex chunk (line %CAUSE%) holds a coordinate too large for a SURF file to "
    "hold its mirror image exactly",
    "their binary vertex chunks hold coordinates too large for a SURF file to hold their "
    "mirror images exactly"};
constexpr const char* kMirrorKeptOne = "is mirrored (%AXES%); only its stored half is converted; ";
constexpr const char* kMirrorKeptMany =
    "are mirrored, and only their stored halves are converted: ";

const Texts& kept_texts(KeptBecause because) {
  switch (because) {
    case KeptBecause::kFrameMovesPlanes:
      return kFrameMovesPlanes;
    case KeptBecause::kUnknownMode:
      return kUnknownMode;
    case KeptBecause::kVerticesNotRead:
      return kVerticesNotRead;
    case KeptBecause::kBinaryBeyondRange:
      return kBinaryBeyondRange;
    case KeptBecause::kBinaryNotRead:
    case KeptBecause::kNothing:
      break;
  }
  return kBinaryNotRead;
}

std::string axes_text(unsigned axes) {
  std::string text;
  for (unsigned a = 0; a < std::size(kAxisNames); ++a) {
    if ((axes >> a & 1u) == 0)
      continue;
    if (!text.empty())
      text += ", ";
    text += kAxisNames[a];
  }
  return text;
}

// `text` with its fields filled in from `notice`.
std::string filled(std::string_view text, const Notice& notice) {
  const std::pair<std::string_view, std::string> fields[] = {
      {"%AXES%", axes_text(notice.axes)},
      {"%VALUE%", std::to_string(notice.value)},
      {"%CAUSE%", std::to_string(notice.cause_line)}};
  std::string out(text);
  for (const auto& [name, value] : fields) {
    std::size_t at = out.find(name);
    if (at != std::string::npos)
      out.replace(at, name.size(), value);
  }
  return out;
}

std::string what_one_lacks(const Notice& notice) {
  switch (notice.kind) {
    case NoticeKind::kMirrored:
      return filled(kMirrored.one, notice);
    case NoticeKind::kMirrorKept:
      return filled(kMirrorKeptOne, notice) + filled(kept_texts(notice.because).one, notice);
    case NoticeKind::kHidden:
      return kHidden.one;
    case NoticeKind::kSubdivided:
      return filled(kSubdivided.one, notice);
  }
  return "";
}

std::string what_many_lack(const Notice& notice) {
  switch (notice.kind) {
    case NoticeKind::kMirrored:
      return kMirrored.many;
    case NoticeKind::kMirrorKept:
      return std::string(kMirrorKeptMany) + kept_texts(notice.because).many;
    case NoticeKind::kHidden:
      return kHidden.many;
    case NoticeKind::kSubdivided:
      return kSubdivided.many;
  }
  return "";
}

}  // namespace

std::size_t Warnings::kind_of(const Notice& notice) {
  switch (notice.kind) {
    case NoticeKind::kMirrored:
      return 0;
    case NoticeKind::kHidden:
      return 1;
    case NoticeKind::kSubdivided:
      return 2;
    case NoticeKind::kMirrorKept:
      break;
  }
  switch (notice.because) {
    case KeptBecause::kFrameMovesPlanes:
      return 3;
    case KeptBecause::kUnknownMode:
      return 4;
    case KeptBecause::kVerticesNotRead:
      return 5;
    case KeptBecause::kBinaryBeyondRange:
      return 6;
    case KeptBecause::kBinaryNotRead:
    case KeptBecause::kNothing:
      break;
  }
  return 7;
}

void Warnings::notice(const Notice& notice) {
  if (each_) {
    object_warning(model_, notice, model_text_).write(platform::ConsoleStream::kError);
    return;
  }
  Kind& kind = kinds_[kind_of(notice)];
  if (kind.objects++ == 0)
    kind.first = notice;
}

std::vector<Line> Warnings::counted_lines() const {
  std::vector<const Kind*> found;
  for (const Kind& kind : kinds_) {
    if (kind.objects > 0)
      found.push_back(&kind);
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const Kind* a, const Kind* b) { return a->first.line < b->first.line; });
  std::vector<Line> lines;
  for (const Kind* kind : found) {
    lines.push_back(kind->objects == 1 ? object_warning(model_, kind->first, model_text_)
                                       : kind_warning(model_, kind->first, kind->objects));
  }
  return lines;
}

void Warnings::write_counted() const {
  for (const Line& line : counted_lines())
    line.write(platform::ConsoleStream::kError);
}

Line object_warning(std::string_view model, const Notice& notice, TextEncoding model_text) {
  Line line = error_line(model, notice.line);
  line.text(kWarning).text("object \"").quote(notice.object, model_text);
  line.text("\" ").text(what_one_lacks(notice));
  return line;
}

Line kind_warning(std::string_view model, const Notice& first, std::int64_t objects) {
  Line line = error_line(model);
  line.text(kWarning).number(objects).text(" objects ").text(what_many_lack(first));
  return line;
}

void report_batch(std::size_t models, std::size_t failed) {
  Line()
      .number(static_cast<std::int64_t>(models))
      .text(" models: ")
      .number(static_cast<std::int64_t>(models - failed))
      .text(" converted, ")
      .number(static_cast<std::int64_t>(failed))
      .text(" failed")
      .write(platform::ConsoleStream::kError);
}

}  // namespace cli
