// cli: the warning lines of the command line: what a model's SURF file will lack of what the
// modelling program shows, and the closing line of a batch. Each kind of lack gets one line
// per model, after its conversion:
//   mqo2srf: ar-ninja.mqo: warning: 17 objects are subdivided (patch); only their control
//   cages are converted
// and a kind that one object alone has names that object and its line:
//   mqo2srf: box.mqo:25: warning: object "body" is mirrored (Y, Z); only its stored half is
//   converted; --freeze-mirror converts the whole
// With -v every object gets its own line of the second form, written as the transform finds
// it. Memory stays the same whatever the model holds: the kinds are counted, and only the
// first object of each is kept.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/line.h"
#include "transform/transform.h"

namespace cli {

class Warnings final : public transform::NoticeSink {
 public:
  // `model` is the model's name as the user gave it; it must outlive the warnings.
  // `each_object`: every object its own line, at once. `model_text`: the encoding of the
  // model's texts (the objects' names).
  Warnings(std::string_view model, bool each_object, TextEncoding model_text)
      : model_(model), each_(each_object), model_text_(model_text) {}

  void notice(const transform::Notice& notice) override;
  // The lines of the kinds counted, in the order of their first lines; none with
  // each_object.
  std::vector<Line> counted_lines() const;
  // Writes them on standard error.
  void write_counted() const;

 private:
  // The kinds of lack: kMirrored, kHidden, kSubdivided, and kMirrorKept for each reason.
  static constexpr std::size_t kKinds = 8;
  struct Kind {
    std::int64_t objects = 0;
    transform::Notice first;
  };
  static std::size_t kind_of(const transform::Notice& notice);

  std::string_view model_;
  bool each_;
  TextEncoding model_text_;
  std::array<Kind, kKinds> kinds_{};
};

// "mqo2srf: FILE:LINE: warning: object "NAME" ...", the line of one object, its name in
// `model_text`.
Line object_warning(std::string_view model, const transform::Notice& notice,
                    TextEncoding model_text);
// "mqo2srf: FILE: warning: N objects ...", the line of a kind that `objects` objects have,
// `first` among them.
Line kind_warning(std::string_view model, const transform::Notice& first, std::int64_t objects);

// After a batch of more than one model: "44 models: 41 converted, 3 failed" on standard
// error.
void report_batch(std::size_t models, std::size_t failed);

}  // namespace cli
