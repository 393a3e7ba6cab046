// scan: the face text's way to the router or into "face.$$$".
#include "scan/outputs.h"

#include <algorithm>
#include <utility>

namespace scan {

void FaceSink::write(std::string_view text) {
  if (routing_) {
    if (!router_)
      begin_routing();
    router_->write(text);
  } else if (file_ != nullptr) {
    platform::write_text(file_, text);
  }
}

void FaceSink::write_line(std::string_view line) {
  if (routing_ && router_ && router_->route_usual_line(line))
    return;
  write(line);
}

std::unique_ptr<core::FaceStore> FaceSink::finish() {
  if (!routing_)
    return nullptr;
  if (!router_)
    begin_routing();
  router_->end();
  if (!router_->routed() || !store_->finish_writing())
    return nullptr;
  return std::move(store_);
}

void FaceSink::begin_routing() {
  store_ = std::make_unique<core::FaceStore>();
  router_ = std::make_unique<core::FaceRouter>(*store_, *material_count_);
  for (std::int32_t n : counts_before_)
    router_->add_vertex_count(n);
  counts_before_.clear();
}

}  // namespace scan
