// The one conversion entry point, in-process: what its result tells a front end (the counts,
// the first failure and where it was found, a SURF file that cannot be created), and its
// silent console, through which no line of any stage gets out.
#include "convert/convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "convert/messages.h"
#include "platform/console.h"
#include "platform/conversion_guard.h"
#include "scan/messages.h"
#include "surf/messages.h"
#include "tests/scan/fixtures.h"
#include "tests/support/cases.h"
#include "tests/support/conversion_runs.h"
#include "tests/support/test_support.h"

namespace {

using core::Failure;
using core::WorkFile;
using scan_fixtures::kHeader;
using scan_fixtures::kMaterialLine;
using scan_fixtures::triangle_object;
using test_support::list_dir;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

constexpr const char* kMqoName = "m.mqo";
constexpr const char* kSurfName = "s.srf";
constexpr core::ConsoleSink::Mode kShown = core::ConsoleSink::Mode::kConsole;
constexpr core::ConsoleSink::Mode kSilent = core::ConsoleSink::Mode::kSilent;

struct ConvertRun {
  convert::Result result;
  std::string console;
  std::string surf;
  std::vector<std::string> files;  // the directory afterwards
};

// Converts the document, written as m.mqo in the current directory, into s.srf.
ConvertRun convert_document(const std::string& mqo, core::ConsoleSink::Mode console,
                            const char* surf_name = kSurfName) {
  write_file(kMqoName, mqo);
  ConvertRun run;
  platform::console_flush();
  testing::internal::CaptureStdout();
  run.result = conversion_runs::convert_here(kMqoName, surf_name, {.console = console});
  platform::console_flush();
  run.console = testing::internal::GetCapturedStdout();
  run.surf = read_file(kSurfName);
  run.files = list_dir(".");
  return run;
}

using Kind = convert::Failure::Kind;

// What kind of failure the result gives; none after a success.
std::optional<Kind> kind_of(const convert::Result& result) {
  return result.failure ? std::optional<Kind>(result.failure->kind) : std::nullopt;
}

// The first failure recorded in the conversion; none after a success.
std::optional<core::Failure> cause_of(const convert::Result& result) {
  return result.failure ? result.failure->cause : std::nullopt;
}

std::string sample_model() {
  return read_file(std::string(MQO2SRF_SOURCE_DIR) + "/examples/box.mqo");
}

TEST(Convert, ResultOfAConvertedModelCountsWhatWasWritten) {
  TempDir dir;
  ConvertRun run = convert_document(sample_model(), kShown);
  EXPECT_TRUE(run.result.converted());
  EXPECT_EQ(run.result.error_number(), core::kErrorNone);
  EXPECT_FALSE(run.result.failure);
  EXPECT_EQ(run.result.counts.vertices, 11);
  EXPECT_EQ(run.result.counts.faces, 7);
  EXPECT_EQ(run.result.counts.materials, 2);
  EXPECT_EQ(run.result.counts.objects, 2);
  EXPECT_TRUE(run.console.starts_with(scan::kStage1Start)) << run.console;
  EXPECT_TRUE(run.console.ends_with("\n\nConversion completed!!")) << run.console;
  EXPECT_EQ(run.files, (std::vector<std::string>{kMqoName, kSurfName}));
}

// Every document the end-to-end tests convert, and the sample: silent, the conversion prints
// nothing at all and gives what it gives with its lines shown.
TEST(Convert, SilentConsolePrintsNothingAndConvertsAlike) {
  std::vector<std::string> documents = {sample_model()};
  for (const std::string& name : list_dir(test_support::golden_path(""))) {
    if (std::filesystem::path(name).extension() == ".mqo")
      documents.push_back(read_file(test_support::golden_path(name)));
  }
  ASSERT_GT(documents.size(), 20u);
  for (std::size_t i = 0; i < documents.size(); ++i) {
    SCOPED_TRACE("document " + std::to_string(i));
    ConvertRun shown;
    {
      TempDir dir;
      shown = convert_document(documents[i], kShown);
    }
    TempDir dir;
    ConvertRun silent = convert_document(documents[i], kSilent);
    EXPECT_TRUE(shown.console.starts_with(scan::kStage1Start));
    EXPECT_EQ(silent.console, "");
    EXPECT_EQ(silent.result.error_number(), shown.result.error_number());
    EXPECT_EQ(cause_of(silent.result), cause_of(shown.result));
    EXPECT_EQ(silent.surf, shown.surf);
    EXPECT_EQ(silent.files, shown.files);
  }
}

// Where a failure was found, as the result gives it.
struct PlaceCase {
  const char* name;
  std::string mqo;
  const char* blocked;  // a work file's name taken by a directory, or nullptr
  int error_number;
  Failure failure;
  std::string file;  // the file the failure names
  int line;          // 0: the failure belongs to no line
  std::string text;
  std::string what;               // "" when the failure's own description says it
  bool reason;                    // the system's reason for a file call is given
  std::vector<std::string> left;  // the directory afterwards
};

const std::string kTwoMaterials =
    "Material 2 {\n\t" + kMaterialLine + "\t\"b\" col(1.0000 0.000 0.000 1.000) emi(0.000)\n}\n";
// One face of each of the two materials.
const std::string kTwoFaceObject = "Object \"o\" {\n" + scan_fixtures::kTriangleVertices +
                                   "\tface 2 {\n\t\t3 V(0 1 2) M(0)\n\t\t3 V(0 2 1) M(1)\n\t}\n}\n";

// The line of the model on which `text` stands, as a text editor counts lines: every line
// feed byte before it, those among the raw bytes of a binary vertex chunk too.
int line_of(const std::string& mqo, const std::string& text) {
  std::string before = mqo.substr(0, mqo.find(text));
  return 1 + static_cast<int>(std::count(before.begin(), before.end(), '\n'));
}

// An object whose vertices are a binary chunk of three vertices, 36 raw bytes of which 15
// are line feeds; its copy holds a text chunk of 5 lines where the model has 19. A material
// chunk with a colour value too long follows it.
const std::string kRawVertices =
    std::string("\x0a\x00\x80\x3f\x0a\x0a\x0a\x0a\x00\x00\x00\x00", 12) +
    std::string("\x0a\x0a\x0a\x0a\x0a\x00\x80\x3f\x00\x00\x00\x00", 12) +
    std::string("\x00\x00\x00\x00\x0a\x0a\x0a\x0a\x0a\x00\x80\x3f", 12);
const std::string kBinaryObjectThenMaterial =
    kHeader + "Object \"o\" {\n\tBVertex 3 {\n\t\tVector 3 [36]\n" + kRawVertices +
    "\n\t}\n\tface 1 {\n\t\t3 V(0 1 2)\n\t}\n}\nMaterial 1 {\n\t\"a\" col(1.0000 0 0 1)\n}\nEof\n";

const PlaceCase kPlaceCases[] = {
    {"NotMetasequoia",
     "Hello world\n" + triangle_object("o") + "Eof\n",
     nullptr,
     core::kErrorUnreadable,
     Failure::kNotMetasequoia,
     kMqoName,
     1,
     "Hello world",
     scan::kLineBeforeHeader,
     false,
     {kMqoName}},
    {"EmptyDocument",
     "",
     nullptr,
     core::kErrorUnreadable,
     Failure::kNotMetasequoia,
     kMqoName,
     0,
     "",
     "",
     false,
     {kMqoName}},
    {"VertexChunkBeforeAnyObject",
     kHeader + scan_fixtures::kTriangleVertices + triangle_object("o") + "Eof\n",
     nullptr,
     core::kErrorUnreadable,
     Failure::kUnreadable,
     kMqoName,
     4,
     "vertex 3 {",
     scan::kVertexChunkOutsideObject,
     false,
     {kMqoName}},
    {"NoObject",
     kHeader + scan_fixtures::kOneMaterial + "Eof\n",
     nullptr,
     core::kErrorUnreadable,
     Failure::kNoObject,
     kMqoName,
     0,
     "",
     "",
     false,
     {kMqoName}},
    {"NoEndLine",
     kHeader + triangle_object("o"),
     nullptr,
     core::kErrorUnreadable,
     Failure::kUnreadable,
     kMqoName,
     0,
     "",
     scan::kNoEndLine,
     false,
     {kMqoName}},
    // The first material's face pass has run, so its "facd.$$$" stays.
    {"ColourValueTooLongOnTheSecondMaterial",
     kHeader + kTwoMaterials + kTwoFaceObject + "Eof\n",
     nullptr,
     core::kErrorBadMaterialValue,
     Failure::kBadMaterialValue,
     kMqoName,
     6,
     "1.0000",
     "",
     false,
     {"facd.$$$", kMqoName}},
    {"ColourAboveFullIntensity",
     kHeader + "Material 1 {\n\t\"a\" col(1.002 0.000 0.000 1.000) emi(0.000)\n}\n" +
         triangle_object("o") + "Eof\n",
     nullptr,
     core::kErrorUnreadable,
     Failure::kUnreadable,
     kMqoName,
     5,
     "1.002",
     surf::kColourValueAboveOne,
     false,
     {kMqoName}},
    {"WorkFileCannotBeCreated",
     scan_fixtures::kOneTriangleModel,
     "face.$$$",
     core::kErrorCannotCreateWork,
     Failure::kCannotCreateWork,
     "face.$$$",
     0,
     "",
     "",
     true,
     {"face.$$$", kMqoName}},
    {"LineOfTheModelAfterABinaryVertexChunk",
     kBinaryObjectThenMaterial,
     nullptr,
     core::kErrorBadMaterialValue,
     Failure::kBadMaterialValue,
     kMqoName,
     line_of(kBinaryObjectThenMaterial, "\t\"a\" col"),
     "1.0000",
     "",
     false,
     {kMqoName}},
};

class ConvertFailure : public testing::TestWithParam<PlaceCase> {};

TEST_P(ConvertFailure, NamesWhereItWasFoundAndLeavesOnlyWhatItMayLeave) {
  const PlaceCase& c = GetParam();
  TempDir dir;
  if (c.blocked != nullptr) {
    ASSERT_TRUE(test_support::make_directory(c.blocked));
  }
  ConvertRun run = convert_document(c.mqo, kSilent);
  ASSERT_TRUE(run.result.failure);
  const convert::Failure& failure = *run.result.failure;
  EXPECT_EQ(failure.kind, convert::Failure::Kind::kConversion);
  EXPECT_EQ(failure.error_number, c.error_number);
  EXPECT_EQ(failure.cause, std::optional<Failure>(c.failure));
  EXPECT_EQ(failure.place.file, c.file);
  EXPECT_EQ(failure.place.line, c.line);
  EXPECT_EQ(failure.place.text, c.text);
  EXPECT_EQ(failure.place.what, c.what);
  EXPECT_EQ(failure.place.reason.empty(), !c.reason) << failure.place.reason;
  EXPECT_EQ(run.files, c.left);
}

INSTANTIATE_TEST_SUITE_P(Documents, ConvertFailure, testing::ValuesIn(kPlaceCases),
                         test_support::CaseName());

// What stands under the SURF file's name when the conversion starts, against what the front
// end allows there: the name as it was when the user chose it (new, or a file the user agreed
// to replace), or anything.
enum class Before {
  kNothing,
  kUserFile,               // the file the user saw
  kUserFileSinceReplaced,  // another file has taken its name since the user saw it
  kUserFileSinceRemoved,
  kDirectory,
};

enum class After { kSurf, kUserFile, kOtherFile, kGone, kDirectory };

struct TargetCase {
  const char* name;
  Before before;
  platform::Replacing replacing;  // kKnownFile: the identity of the file the user saw
  bool model_converts;            // otherwise the model is refused with error number 1
  bool surf_not_created;
  convert::NameCheck name_check;
  After after;
};

using platform::Replacing;
using NameCheck = convert::NameCheck;

const TargetCase kTargetCases[] = {
    {.name = "NewNameStaysNew",
     .before = Before::kNothing,
     .replacing = Replacing::kNothing,
     .model_converts = true,
     .surf_not_created = false,
     .name_check = NameCheck::kAsAllowed,
     .after = After::kSurf},
    {.name = "NewNameTakenMeanwhile",
     .before = Before::kUserFile,
     .replacing = Replacing::kNothing,
     .model_converts = true,
     .surf_not_created = true,
     .name_check = NameCheck::kTaken,
     .after = After::kUserFile},
    {.name = "AgreedFileIsReplaced",
     .before = Before::kUserFile,
     .replacing = Replacing::kKnownFile,
     .model_converts = true,
     .surf_not_created = false,
     .name_check = NameCheck::kAsAllowed,
     .after = After::kSurf},
    {.name = "AgreedFileReplacedMeanwhile",
     .before = Before::kUserFileSinceReplaced,
     .replacing = Replacing::kKnownFile,
     .model_converts = true,
     .surf_not_created = true,
     .name_check = NameCheck::kChanged,
     .after = After::kOtherFile},
    {.name = "AgreedFileRemovedMeanwhile",
     .before = Before::kUserFileSinceRemoved,
     .replacing = Replacing::kKnownFile,
     .model_converts = true,
     .surf_not_created = false,
     .name_check = NameCheck::kAsAllowed,
     .after = After::kSurf},
    {.name = "AnyFileIsReplaced",
     .before = Before::kUserFileSinceReplaced,
     .replacing = Replacing::kAnything,
     .model_converts = true,
     .surf_not_created = false,
     .name_check = NameCheck::kAsAllowed,
     .after = After::kSurf},
    {.name = "DirectoryIsNeverReplaced",
     .before = Before::kDirectory,
     .replacing = Replacing::kAnything,
     .model_converts = true,
     .surf_not_created = true,
     .name_check = NameCheck::kAsAllowed,
     .after = After::kDirectory},
    // A failed conversion removes the SURF name, as its report says, but only a file the user
    // agreed to lose.
    {.name = "FailureRemovesTheAgreedFile",
     .before = Before::kUserFile,
     .replacing = Replacing::kKnownFile,
     .model_converts = false,
     .surf_not_created = false,
     .name_check = NameCheck::kAsAllowed,
     .after = After::kGone},
    {.name = "FailureLeavesANewNameFree",
     .before = Before::kNothing,
     .replacing = Replacing::kNothing,
     .model_converts = false,
     .surf_not_created = false,
     .name_check = NameCheck::kAsAllowed,
     .after = After::kGone},
};

constexpr const char* kUserBytes = "the user's SURF file\r\n";
constexpr const char* kOtherBytes = "another program's file\r\n";

// Puts `before` under the SURF name; the identity of the file the user saw, if any.
platform::FileIdentity prepare_surf_name(Before before) {
  platform::FileIdentity seen{};
  if (before == Before::kDirectory) {
    EXPECT_TRUE(test_support::make_directory(kSurfName));
    return seen;
  }
  if (before == Before::kNothing)
    return seen;
  write_file(kSurfName, kUserBytes);
  seen = platform::identify_name(kSurfName).value_or(seen);
  if (before == Before::kUserFileSinceReplaced) {
    write_file("other.tmp", kOtherBytes);
    std::filesystem::rename("other.tmp", kSurfName);
  } else if (before == Before::kUserFileSinceRemoved) {
    std::filesystem::remove(kSurfName);
  }
  return seen;
}

class ConvertTarget : public testing::TestWithParam<TargetCase> {};

TEST_P(ConvertTarget, ReplacesOnlyWhatTheFrontEndAllows) {
  const TargetCase& c = GetParam();
  std::string surf;
  {
    TempDir undisturbed;
    surf = convert_document(sample_model(), kSilent).surf;
  }
  TempDir dir;
  write_file(kMqoName, c.model_converts ? sample_model() : "Hello world\n");
  platform::FileIdentity seen = prepare_surf_name(c.before);
  convert::Model model = convert::model_from_file(
      platform::open_owned_text_file(kMqoName, platform::TextMode::kRead), kMqoName);
  convert::Result result = convert::convert(
      std::move(model), {.name = kSurfName, .replacing = c.replacing, .known = seen},
      {.console = kSilent});
  EXPECT_EQ(result.converted(),
            c.model_converts && !c.surf_not_created && c.name_check == NameCheck::kAsAllowed);
  EXPECT_EQ(kind_of(result), c.surf_not_created                      ? Kind::kSurfNotCreated
                             : c.name_check != NameCheck::kAsAllowed ? Kind::kNotPlaced
                             : !c.model_converts                     ? Kind::kConversion
                                                                     : std::optional<Kind>());
  EXPECT_EQ(result.failure ? result.failure->name_check : NameCheck::kAsAllowed, c.name_check);
  std::vector<std::string> left = {kMqoName};
  switch (c.after) {
    case After::kSurf:
      EXPECT_EQ(read_file(kSurfName), surf);
      break;
    case After::kUserFile:
      EXPECT_EQ(read_file(kSurfName), kUserBytes);
      break;
    case After::kOtherFile:
      EXPECT_EQ(read_file(kSurfName), kOtherBytes);
      break;
    case After::kDirectory:
      EXPECT_EQ(test_support::file_kind(kSurfName), test_support::FileKind::kDirectory);
      break;
    case After::kGone:
      break;
  }
  if (c.after != After::kGone)
    left.push_back(kSurfName);
  EXPECT_EQ(list_dir("."), left);  // no temporary file either
}

INSTANTIATE_TEST_SUITE_P(Names, ConvertTarget, testing::ValuesIn(kTargetCases),
                         test_support::CaseName());

// While another conversion holds the directory (here a thread that holds its lock until the
// conversion has said twice more that it still waits), a conversion says once that it waits
// and again after each interval of waiting; not after each try of the lock. It converts once
// the lock is free.
constexpr std::chrono::milliseconds kWaitInterval{20};
constexpr int kWaitsHeld = 3;  // the first and two more
constexpr std::chrono::seconds kPatience{120};

TEST(Convert, WaitingConversionSaysAgainAfterEachIntervalThatItStillWaits) {
  TempDir dir;
  write_file(kMqoName, sample_model());
  std::promise<void> taken;
  std::promise<void> reminded;
  std::thread holder([&taken, &reminded] {
    platform::DirectoryLock lock;
    EXPECT_EQ(platform::try_lock_current_directory(lock), platform::LockAttempt::kTaken);
    taken.set_value();
    EXPECT_EQ(reminded.get_future().wait_for(kPatience), std::future_status::ready);
    platform::unlock_directory(lock);
  });
  taken.get_future().wait();
  int waits = 0;
  auto start = std::chrono::steady_clock::now();
  convert::Result result = conversion_runs::convert_here(kMqoName, kSurfName,
                                                         {.console = kSilent,
                                                          .on_wait =
                                                              [&waits, &reminded] {
                                                                if (++waits == kWaitsHeld)
                                                                  reminded.set_value();
                                                              },
                                                          .still_waiting_interval = kWaitInterval});
  auto waited = std::chrono::steady_clock::now() - start;
  holder.join();
  EXPECT_TRUE(result.converted());
  EXPECT_GE(waits, kWaitsHeld);
  EXPECT_LE(waits, waited / kWaitInterval + 1);
}

// Creating the SURF file under the model's own name would empty the model: nothing is
// converted, printed or touched.
TEST(Convert, SurfNameOfTheModelItselfIsRefused) {
  TempDir dir;
  ConvertRun run = convert_document(scan_fixtures::kOneTriangleModel, kShown, kMqoName);
  EXPECT_EQ(kind_of(run.result), convert::Failure::Kind::kSurfNotCreated);
  EXPECT_EQ(run.console, "");
  EXPECT_EQ(read_file(kMqoName), scan_fixtures::kOneTriangleModel);
  EXPECT_EQ(run.files, std::vector<std::string>{kMqoName});
}

}  // namespace
