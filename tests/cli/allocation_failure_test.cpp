// The command line when memory runs out, one allocation at a time: for every allocation of a
// batch of two models in turn, that allocation fails (std::bad_alloc) and the rest succeed.
// The allocations of every thread count, the model transform's worker among them, so which
// one fails may differ from run to run where the two threads allocate side by side; the
// outcome may not.
// Allocations that report their failure without an exception are left alone.
// Whatever fails, the program neither aborts nor leaves a work file or a partial SURF file:
// the model whose work ran out fails with error number 2, and the other model converts as it
// does with memory enough. A test program of its own, since it replaces the allocator.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "cli/command_line.h"
#include "tests/support/test_support.h"

namespace {

// The allocations left before the one that fails; below 0 none fails.
std::atomic<long> g_allocations_before_failure = -1;
std::atomic<bool> g_allocation_failed = false;

void* allocate(std::size_t size) {
  long left = g_allocations_before_failure.load();
  while (left >= 0 && !g_allocations_before_failure.compare_exchange_weak(left, left - 1)) {
  }
  if (left == 0) {
    g_allocation_failed = true;
    throw std::bad_alloc();
  }
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr)
    throw std::bad_alloc();
  return p;
}

}  // namespace

void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
// An allocation that may fail without an exception is one its caller copes with otherwise
// (a sort without its buffer): it is not counted, and never fails here.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

using test_support::read_file;

const std::string kBox = read_file(std::string(MQO2SRF_SOURCE_DIR) + "/examples/box.mqo");
const std::string kPlane = read_file(std::string(MQO2SRF_SOURCE_DIR) + "/examples/plane.mqo");
// Refused for three colour values, which the command line finds in the model read again.
const std::string kColourTooLong =
    read_file(std::string(MQO2SRF_SOURCE_DIR) + "/tests/golden/ColourValueOfFiveCharacters.mqo");
// What memory that runs out before the first model gives.
const std::string kOutOfMemory = "mqo2srf: error 2: not enough memory\n";

struct BatchRun {
  int status = -1;
  std::string output;
  std::string errors;
  bool failed_an_allocation = false;
};

// The command line of `arguments` in the current directory, with allocation number
// `failing` failing (none below 0).
BatchRun run(const std::vector<std::string>& arguments, long failing) {
  std::vector<platform::Argument> given;
  for (const std::string& argument : arguments)
    given.push_back({argument});
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  BatchRun r;
  g_allocation_failed = false;
  g_allocations_before_failure = failing;
  r.status = cli::run_command_line(given);
  g_allocations_before_failure = -1;
  r.failed_an_allocation = g_allocation_failed;
  r.output = testing::internal::GetCapturedStdout();
  r.errors = testing::internal::GetCapturedStderr();
  return r;
}

std::string without_times(const std::string& output) {
  static const std::regex time(R"(\(\d+ ms\))");
  return std::regex_replace(output, time, "(* ms)");
}

bool holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// One model of the batch, and the beginning of its failure line when it fails with memory
// enough ("" when it converts then).
struct Model {
  std::string name;
  std::string surf_name;
  std::string document;
  std::string failure = "";
};

struct BatchCase {
  const char* name;
  std::vector<std::string> options;
};

TEST(CommandLineMemory, RunningOutAnywhereFailsOneModelAndLeavesNothingOfIt) {
  const std::vector<Model> models = {
      {"a.mqo", "a.srf", kPlane},
      // Memory that runs out after the refusal leaves the refusal's line as it is.
      {"c.mqo", "c.srf", kColourTooLong, "mqo2srf: c.mqo:5: error 4: colour value "},
      {"b.mqo", "b.srf", kBox},
  };
  const BatchCase cases[] = {
      {"AsStored", {}},
      {"Transformed", {"--freeze-mirror", "--skip-hidden"}},
  };
  for (const BatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempDir dir;
    std::vector<std::string> arguments = c.options;
    for (const Model& model : models) {
      test_support::write_file(model.name, model.document);
      arguments.push_back(model.name);
    }
    BatchRun whole = run(arguments, -1);
    ASSERT_EQ(whole.status, 2) << whole.errors;
    std::vector<std::string> surfs;
    for (const Model& model : models)
      surfs.push_back(read_file(model.surf_name));
    int models_out_of_memory = 0;
    long failing = 0;
    for (;; ++failing) {
      for (const Model& model : models)
        std::remove(model.surf_name.c_str());
      BatchRun r = run(arguments, failing);
      if (!r.failed_an_allocation) {
        EXPECT_EQ(without_times(r.output), without_times(whole.output));
        break;
      }
      SCOPED_TRACE("allocation " + std::to_string(failing) + ": " + r.errors);
      ASSERT_EQ(r.status, 2);
      bool batch_failed = r.errors == kOutOfMemory;
      int changed = 0;
      for (std::size_t m = 0; m < models.size(); ++m) {
        const Model& model = models[m];
        bool converted = holds(r.output, model.name + " -> " + model.surf_name + ": ");
        bool out_of_memory =
            holds(r.errors, "mqo2srf: " + model.name + ": error 2: not enough memory");
        bool failed_as_ever = !model.failure.empty() && holds(r.errors, model.failure);
        EXPECT_FALSE(converted && out_of_memory) << model.name;
        if (test_support::file_exists(model.surf_name)) {
          EXPECT_TRUE(read_file(model.surf_name) == surfs[m]) << model.surf_name << " not whole";
        }
        if (out_of_memory)
          ++models_out_of_memory;
        if (converted || (failed_as_ever && !model.failure.empty()))
          continue;
        // A model that fails anyway may fail for want of memory instead, or after its line.
        EXPECT_TRUE(out_of_memory || batch_failed) << model.name << " neither converted nor failed";
        if (!out_of_memory || model.failure.empty())
          ++changed;
      }
      EXPECT_LE(changed, batch_failed ? models.size() : 1u)
          << "one allocation changed the outcome of more than one model";
      std::vector<std::string> left = test_support::list_dir(".");
      for (const std::string& name : left) {
        bool ours = false;
        for (const Model& model : models)
          ours = ours || name == model.name || name == model.surf_name;
        EXPECT_TRUE(ours) << name << " left";
      }
    }
    EXPECT_GT(failing, 100) << "the batch took few allocations";
    EXPECT_GT(models_out_of_memory, 0);
  }
}

}  // namespace
