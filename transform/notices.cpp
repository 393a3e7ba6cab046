// transform: the notices as the command line prints them, in the form compilers use, so
// that editors can jump to the line.
#include <string>

#include "transform/transform.h"

namespace transform {
namespace {

constexpr std::string_view kProgram = "mqo2srf";
constexpr std::string_view kAxisNames[] = {"X", "Y", "Z"};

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

std::string kept_because(const Notice& notice) {
  switch (notice.because) {
    case KeptBecause::kFrameMovesPlanes:
      return "its rotation, translation or local frame moves the mirror planes";
    case KeptBecause::kUnknownMode:
      return "its mirror mode " + std::to_string(notice.value) +
             " is neither 1 (separate) nor 2 (connected)";
    case KeptBecause::kVerticesNotRead:
      return "its vertex chunk holds a line that is not three numbers";
    case KeptBecause::kBinaryNotRead:
      return "its binary vertex chunk cannot be read";
    case KeptBecause::kNothing:
      break;
  }
  return "its mirror cannot be frozen";
}

std::string what_it_means(const Notice& notice) {
  switch (notice.kind) {
    case NoticeKind::kMirrored:
      return "is mirrored (" + axes_text(notice.axes) +
             "); only its stored half is converted; --freeze-mirror converts the whole";
    case NoticeKind::kMirrorKept:
      return "is mirrored (" + axes_text(notice.axes) + "); only its stored half is converted; " +
             kept_because(notice);
    case NoticeKind::kHidden:
      return "is hidden; it is converted like a visible one; --skip-hidden leaves it out";
    case NoticeKind::kSubdivided:
      return "is subdivided (patch " + std::to_string(notice.value) +
             "); only its control cage is converted, not the smooth surface";
  }
  return "";
}

}  // namespace

std::string notice_message(const Notice& notice) {
  std::string message = "warning: object \"";
  message += notice.object;
  message += "\" ";
  message += what_it_means(notice);
  return message;
}

std::string format_notice(std::string_view file, const Notice& notice) {
  std::string line(kProgram);
  line += ": ";
  line += file;
  line += ':';
  line += std::to_string(notice.line);
  line += ": ";
  line += notice_message(notice);
  return line;
}

std::string format_notices(std::string_view file, const std::vector<Notice>& notices) {
  std::string text;
  for (const Notice& notice : notices) {
    text += format_notice(file, notice);
    text += '\n';
  }
  return text;
}

}  // namespace transform
