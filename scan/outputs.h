// scan: where stage 1 sends what it copies out of the model: the vertex lines (into the SURF
// file or "ver.$$$"), the face text (routed to the face passes or into "face.$$$") and the
// material lines.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/face_router.h"
#include "core/face_store.h"
#include "core/vertex_lines.h"
#include "platform/text_file.h"
#include "scan/line_heads.h"

namespace scan {

// Where a reading of the model sends the vertex lines.
enum class VertexLinesTo { kSurf, kWorkFile, kNowhere };

// What a reading of the model writes. The first reading writes everything the conversion
// needs; a second one (rewrite_work_files) writes the face text, and where the SURF file
// must be begun again its header lines and "ver.$$$", leaving the rest as it stands.
struct Outputs {
  bool surf_header = true;
  bool surf_header_waits = false;  // the header lines wait until the copy is known to be whole
  VertexLinesTo vertex_lines = VertexLinesTo::kSurf;
  bool faces_routed = true;  // else into "face.$$$"
  bool model_parts = true;   // "mat.$$$", "vern.$$$", the console and the summary
};

// The vertex lines, as SURF vertex lines straight into the SURF file, or into "ver.$$$" for
// stage 2 to convert.
class VertexSink final : public TextSink {
 public:
  void write(std::string_view text) override {
    if (direct_)
      direct_->take(text);
    else if (file_ != nullptr)
      platform::write_text(file_, text);
  }
  void to_surf(platform::TextFile* surf) { direct_ = std::make_unique<core::VertexLines>(surf); }
  void to_file(platform::TextFile* file) { file_ = file; }
  // Ends the vertex lines; how many went into the SURF file.
  std::int32_t finish() {
    if (!direct_)
      return 0;
    direct_->finish();
    return direct_->converted();
  }
  bool any_written() const { return direct_ && wrote_; }
  void note_written() { wrote_ = direct_ != nullptr; }

 private:
  std::unique_ptr<core::VertexLines> direct_;
  platform::TextFile* file_ = nullptr;
  bool wrote_ = false;
};

// The face text, routed to the face passes as it comes, or into "face.$$$".
// The router begins with the first face text, with the material count known then.
class FaceSink final : public TextSink {
 public:
  void write(std::string_view text) override;
  // A whole face line with its line feed.
  void write_line(std::string_view line);
  void route(const std::int32_t* material_count) {
    routing_ = true;
    material_count_ = material_count;
  }
  void to_file(platform::TextFile* file) { file_ = file; }
  void vertex_count(std::int32_t count) {
    if (router_)
      router_->add_vertex_count(count);
    else if (routing_)
      counts_before_.push_back(count);
  }
  // A material count that comes after faces were routed would change their passes.
  void material_count_changed() {
    if (router_)
      router_->stop();
  }
  bool routing() const { return routing_; }
  // The face text goes somewhere: to the router or into "face.$$$".
  bool active() const { return routing_ || file_ != nullptr; }
  // Ends the face text; the routed faces, or none when they need the face-file passes.
  std::unique_ptr<core::FaceStore> finish();

 private:
  void begin_routing();

  bool routing_ = false;
  const std::int32_t* material_count_ = nullptr;
  std::vector<std::int32_t> counts_before_;
  std::unique_ptr<core::FaceStore> store_;
  std::unique_ptr<core::FaceRouter> router_;
  platform::TextFile* file_ = nullptr;
};

// A copied line that holds a double quote opens a material in stage 2.
class MaterialSink final : public TextSink {
 public:
  explicit MaterialSink(platform::TextFile* mat) : mat_(mat) {}
  void write(std::string_view text) override {
    if (text.find('"') != std::string_view::npos)
      quoted_ = true;
    if (mat_ != nullptr)
      platform::write_text(mat_, text);
  }
  bool quoted() const { return quoted_; }

 private:
  platform::TextFile* mat_;
  bool quoted_ = false;
};

}  // namespace scan
