// cli: the document a conversion reads, and the model it comes from. Without
// --freeze-mirror and --skip-hidden it is the model itself; with either option it is the
// model as the transform makes it, which the conversion reads as it reads a model. Unless
// the warnings are to be left out (-q without an option), the conversion reads the model
// through the transform, which tells the warnings as the bytes pass. Either way the model is
// read once, from its start, by the conversion; with -v, whose lines for each object come
// before the conversion's, it is read once before as well.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "convert/convert.h"
#include "platform/byte_source.h"
#include "platform/file_source.h"
#include "platform/text_file.h"
#include "transform/transform.h"

namespace cli {

class Document {
 public:
  // `model` is open and not yet read. `notices`, when not null, is told what the SURF file
  // will lack as the transform finds it; without it and without an option the model is
  // handed on as it is. `notices` must outlive the document, which stays where it is made.
  Document(platform::OwnedTextFile model, const transform::Options& options,
           transform::NoticeSink* notices);
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // The model for the conversion, named `name`; the document must outlive the conversion.
  convert::Model for_conversion(std::string_view name);

  // After the conversion: reads on through the transform to the model's end, so that every
  // warning is told, also when the conversion stopped early. An interrupt meanwhile ends
  // the program as during a conversion, with `interrupt_message` on standard error.
  void read_to_end(const char* interrupt_message);

  // Before the conversion: reads through the transform to the model's end, so that every
  // warning is told before the conversion's own lines begin, then goes back to the start for
  // the conversion, which tells none of them again. Interrupts as for read_to_end.
  void tell_notices_first(const char* interrupt_message);

  // A scratch file of the transform could not be made or written: the conversion failed
  // for that, whatever it says.
  bool scratch_failed() const;

  // The model's line that line `line` of the converted document comes from; a line past the
  // end follows the model's line of the last one. Where the transform changed the model, the
  // model is read again from its start, as far as that line (0 when it cannot be).
  std::int64_t model_line(std::int64_t line);

 private:
  platform::FileSource model_;
  transform::Options options_;
  std::unique_ptr<transform::TransformedSource> transformed_;
};

}  // namespace cli
