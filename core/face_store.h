// core: the faces of every face pass, written once while stage 1 reads them and read once
// by their pass in stage 2, whatever the number of passes.
//
// Each face is a record (its index text and a line feed) in the list of its pass. Records are
// gathered in memory, in the order they come, up to kFaceStoreMemory bytes with their places
// (the memory for them grows with them, so that few faces take little);
// when that fills, the records gathered are put in the order of their passes (each pass's in
// the order they came) and written as one run to a single unnamed scratch file. The passes are
// read in their order: each pass reads its records from every run in turn, then from memory.
// So memory stays within the budget, one write and one read go through the system per block,
// and a model whose faces fit in the budget never touches the scratch file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/growing_buffer.h"
#include "platform/scratch_file.h"

namespace core {

// Memory for the records gathered and their places.
inline constexpr std::size_t kFaceStoreMemory = 4 * 1024 * 1024;

class FaceStore {
 public:
  // Gathers at most `memory` bytes of records and places before a run goes to the scratch
  // file.
  explicit FaceStore(std::size_t memory = kFaceStoreMemory);

  // Appends one record to the list of `pass`.
  void append(std::uint32_t pass, std::string_view record);

  // Puts what is gathered in the order of its passes and writes out the runs; false when the
  // scratch file could not be made or did not take every byte.
  [[nodiscard]] bool finish_writing();
  // Some records went to the scratch file.
  bool spilled() const { return !runs_.empty(); }

  // Hands the records of `pass` to take(std::string_view), in the order they came, in pieces
  // of any size; the passes are read in increasing order, each once. False when the scratch
  // file could not be read.
  template <typename Take>
  [[nodiscard]] bool read(std::uint32_t pass, Take take) {
    return read_pass(
        pass, [](void* context, std::string_view bytes) { (*static_cast<Take*>(context))(bytes); },
        &take);
  }

 private:
  // A record gathered in memory: its pass and where its bytes begin (they end where the
  // next record's begin).
  struct Place {
    std::uint32_t pass;
    std::uint32_t offset;
  };
  // A run on the scratch file: groups of a pass header and the records of that pass, read
  // on through a buffer of its own.
  struct Run {
    std::uint64_t next = 0;  // the next group's header
    std::uint64_t end = 0;
    std::unique_ptr<char[]> buffer;
    std::uint64_t buffered_from = 0;  // the offset of the buffer's first byte
    std::size_t buffered = 0;
  };
  using TakeBytes = void (*)(void*, std::string_view);

  // Puts the places of what is gathered in order_, in the order of their passes.
  void sort_places();
  std::string_view record(std::uint32_t place) const;
  void write_run();
  void add_run(std::uint64_t begin, std::uint64_t end);
  bool read_pass(std::uint32_t pass, TakeBytes take, void* context);
  bool read_run(Run& run, std::uint32_t pass, TakeBytes take, void* context);
  // The run's bytes from `at` on, at least `count` of them (fewer only where the run ends),
  // from its buffer; none when the scratch file cannot be read.
  std::string_view run_bytes(Run& run, std::uint64_t at, std::size_t count);

  std::size_t bytes_capacity_;
  std::size_t places_capacity_;
  // The records' bytes, which grow with them up to bytes_capacity_.
  platform::GrowingBuffer bytes_;
  std::size_t bytes_used_ = 0;
  std::vector<Place> places_;
  platform::ScratchFile scratch_;
  std::uint64_t written_ = 0;  // bytes on the scratch file
  std::vector<Run> runs_;
  bool failed_ = false;
  // The places in the order of their passes (for a run, then for what stays in memory, which
  // is read from next_place_ on), and what the sort needs beside.
  std::vector<std::uint32_t> order_;
  std::vector<std::uint32_t> sorted_;
  std::vector<std::uint32_t> starts_;
  std::size_t next_place_ = 0;
  // The records of a pass too large for its run's buffer, read from the scratch file.
  platform::GrowingBuffer read_buffer_;
};

}  // namespace core
