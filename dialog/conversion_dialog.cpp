// dialog: the conversion dialogue. One cycle asks for the two names, checks them,
// confirms, runs the conversion, reports a failure, shows the elapsed time and asks whether
// to go on.
#include "dialog/conversion_dialog.h"

#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

#include "core/own_files.h"
#include "dialog/failure_report.h"
#include "dialog/messages.h"
#include "platform/arguments.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace dialog {
namespace {

using platform::TokenStatus;

constexpr const char* kMqoExtension = ".mqo";
constexpr const char* kSurfExtension = ".srf";
constexpr const char* kWordFinish = "finish";
constexpr const char* kWordYes = "y";
constexpr const char* kWordNo = "n";
constexpr const char* kWordOk = "ok";
constexpr const char* kWordCancel = "cancel";
constexpr std::uint32_t kMillisecondsPerSecond = 1000;
constexpr std::uint32_t kMillisecondsPerMinute = 60 * kMillisecondsPerSecond;

// What a step leaves the dialogue to do next; the one value that steers the cycle.
enum class Flow {
  kGoOn,              // the next step of this cycle
  kBackToSurfPrompt,  // the SURF file's name again
  kStartOver,         // a new cycle, from the MQO file's name
  kEndAfterKey,       // the program ends after one key press, with the key's code
  kEndProgram,        // the program ends at once with status 1
};

void start_cycle(ConversionDialog& d) {
  d.overwrite_mark = 0;
  d.existing_surf.reset();
  d.result = convert::Result{};
}

// Reads a name token and composes the name; false asks the prompt again.
enum class NameAnswer { kName, kFinish, kEnd, kRefused };

NameAnswer read_name(ConversionDialog& d, const char* extension, std::string& name) {
  TokenStatus status = platform::console_read_token(d.token, kTokenMax);
  if (status == TokenStatus::kEnd)
    return NameAnswer::kEnd;
  if (status == TokenStatus::kTooLong)
    return NameAnswer::kRefused;
  if (d.token == kWordFinish)
    return NameAnswer::kFinish;
  std::string composed = compose_name(d.token, extension);
  if (composed.size() > kNameMax)
    return NameAnswer::kRefused;
  name = composed;
  return NameAnswer::kName;
}

// A name of a file that the conversion makes for itself in the current directory, which it
// would replace or remove, is refused with a line that says so, the name as it was typed.
bool refuse_own_file(const std::string& name) {
  std::optional<std::string_view> own =
      core::own_file_named(platform::file_name_from_text(name), "");
  if (!own)
    return false;
  platform::console_print(kOwnFileRefused, name.c_str(), std::string(*own).c_str());
  return true;
}

// Asks for a name until one is given; kEndProgram after "finish" or the end of input.
Flow ask_name(ConversionDialog& d, const char* prompt, const char* extension, std::string& name) {
  for (;;) {
    platform::console_print(prompt);
    NameAnswer answer = read_name(d, extension, name);
    if (answer == NameAnswer::kName && refuse_own_file(name))
      continue;
    if (answer == NameAnswer::kName)
      return Flow::kGoOn;
    if (answer != NameAnswer::kRefused)
      return Flow::kEndProgram;
  }
}

Flow ask_mqo_file(ConversionDialog& d) {
  Flow flow = ask_name(d, kMqoPrompt, kMqoExtension, d.mqo_name);
  if (flow != Flow::kGoOn)
    return flow;
  d.mqo_file_name = platform::file_name_from_text(d.mqo_name);
  d.mqo_file = platform::open_owned_text_file(d.mqo_file_name, platform::TextMode::kRead);
  if (!d.mqo_file) {
    platform::console_print(kMqoCannotOpen);
    return Flow::kStartOver;
  }
  return Flow::kGoOn;
}

Flow ask_surf_file(ConversionDialog& d) {
  Flow flow = ask_name(d, kSurfPrompt, kSurfExtension, d.surf_name);
  d.surf_file_name = platform::file_name_from_text(d.surf_name);
  return flow;
}

Flow ask_overwrite(ConversionDialog& d) {
  platform::console_print(kOverwriteQuestion);
  for (;;) {
    TokenStatus status = platform::console_read_token(d.overwrite_answer, kOverwriteAnswerMax);
    if (status == TokenStatus::kEnd)
      return Flow::kEndProgram;
    if (status == TokenStatus::kToken && d.overwrite_answer == kWordYes) {
      d.overwrite_mark = 1;
      return Flow::kGoOn;
    }
    if (status == TokenStatus::kToken && d.overwrite_answer == kWordNo)
      return Flow::kBackToSurfPrompt;
    platform::console_print(kOverwriteAgain);
  }
}

void show_summary(ConversionDialog& d) {
  platform::console_print(kSummary, d.mqo_name.c_str(), d.surf_name.c_str());
  if (d.overwrite_mark == 1) {
    platform::console_print(kOverwriteMark);
    d.overwrite_mark = 0;
  } else {
    platform::console_print(kNewMark);
  }
}

Flow confirm(ConversionDialog& d) {
  for (;;) {
    platform::console_print(kConfirmation);
    platform::console_print(kStartConversion);
    TokenStatus status =
        platform::console_read_token(d.confirmation_answer, kConfirmationAnswerMax);
    if (status == TokenStatus::kEnd)
      return Flow::kEndProgram;
    if (status == TokenStatus::kToken && d.confirmation_answer == kWordOk)
      return Flow::kGoOn;
    if (status == TokenStatus::kToken && d.confirmation_answer == kWordCancel) {
      platform::console_print(kCancelled);
      d.mqo_file.discard();
      return Flow::kStartOver;
    }
    if (status == TokenStatus::kToken && d.confirmation_answer == kWordFinish)
      return Flow::kEndProgram;
  }
}

// A name that was new at the question must still be new; one the user agreed to overwrite
// is replaced only as the file it was then.
convert::SurfTarget surf_target(const ConversionDialog& d) {
  if (!d.existing_surf)
    return {.name = d.surf_file_name, .replacing = platform::Replacing::kNothing};
  return {.name = d.surf_file_name,
          .replacing = platform::Replacing::kKnownFile,
          .known = *d.existing_surf};
}

// Says why nothing was written under the SURF file's name, when the name did not hold what
// the dialogue had agreed with the user.
void report_name_check(const ConversionDialog& d, convert::NameCheck check) {
  switch (check) {
    case convert::NameCheck::kAsAllowed:
      return;
    case convert::NameCheck::kTaken:
      platform::console_print(kSurfNameTaken, d.surf_name.c_str());
      return;
    case convert::NameCheck::kChanged:
      platform::console_print(kSurfNameChanged, d.surf_name.c_str());
      return;
    case convert::NameCheck::kNotPlaced:
      platform::console_print(kSurfNotPlaced, d.surf_name.c_str());
      return;
  }
}

// The conversion after "ok": its stages print their own lines; a SURF file that cannot be
// created starts the cycle over, a failure is reported.
Flow run_conversion(ConversionDialog& d) {
  d.result =
      convert::convert(convert::model_from_file(std::move(d.mqo_file), d.mqo_file_name), surf_target(d));
  if (!d.result.failure)
    return Flow::kGoOn;
  const convert::Failure& failure = *d.result.failure;
  switch (failure.kind) {
    case convert::Failure::Kind::kSurfNotCreated:
      report_name_check(d, failure.name_check);
      platform::console_print(kSurfCannotCreate);
      return Flow::kStartOver;
    case convert::Failure::Kind::kNotPlaced:
      report_name_check(d, failure.name_check);
      break;
    case convert::Failure::Kind::kConversion:
      report_failure(failure);
      break;
  }
  return Flow::kGoOn;
}

void show_completion(ConversionDialog& d) {
  platform::console_print(kFinishAll);
  std::uint32_t now = platform::milliseconds();
  ElapsedTime time = elapsed_time(d.result.start_time, now);
  platform::console_print(kElapsedTime, time.minutes, elapsed_text(time).c_str());
  platform::console_print(kConversionComplete);
  platform::console_print(kContinueQuestion);
}

Flow ask_continue(ConversionDialog& d) {
  for (;;) {
    TokenStatus status = platform::console_read_token(d.token, kTokenMax);
    if (status == TokenStatus::kEnd)
      return Flow::kEndProgram;
    if (status == TokenStatus::kToken && d.token == kWordYes) {
      platform::console_print(kContinueYes);
      return Flow::kStartOver;
    }
    if (status == TokenStatus::kToken && d.token == kWordNo)
      return Flow::kEndAfterKey;
    platform::console_print(kContinueAgain);
  }
}

// One cycle up to its end: kStartOver, kEndAfterKey or kEndProgram.
Flow run_cycle(ConversionDialog& d) {
  start_cycle(d);
  Flow flow = ask_mqo_file(d);
  if (flow != Flow::kGoOn)
    return flow;
  for (;;) {
    flow = ask_surf_file(d);
    if (flow != Flow::kGoOn)
      return flow;
    d.existing_surf = platform::identify_name(d.surf_file_name);
    if (!d.existing_surf)
      break;
    flow = ask_overwrite(d);
    if (flow == Flow::kBackToSurfPrompt)
      continue;
    if (flow != Flow::kGoOn)
      return flow;
    break;
  }
  show_summary(d);
  flow = confirm(d);
  if (flow != Flow::kGoOn)
    return flow;
  flow = run_conversion(d);
  if (flow != Flow::kGoOn)
    return flow;
  show_completion(d);
  return ask_continue(d);
}

}  // namespace

std::string compose_name(const std::string& token, const char* extension) {
  if (token.find(extension) != std::string::npos)
    return token;
  return token + extension;
}

ElapsedTime elapsed_time(std::uint32_t start, std::uint32_t end) {
  std::uint32_t difference = end - start;  // modulo 2^32
  ElapsedTime time;
  time.minutes = static_cast<int>(difference / kMillisecondsPerMinute);
  std::uint32_t rest = difference % kMillisecondsPerMinute;
  time.seconds = static_cast<int>(rest / kMillisecondsPerSecond);
  time.milliseconds = static_cast<int>(rest % kMillisecondsPerSecond);
  return time;
}

std::string elapsed_text(const ElapsedTime& time) {
  char text[24];
  std::snprintf(text, sizeof text, "%d.%d", time.seconds, time.milliseconds);
  return text;
}

int run_conversion_dialog(ConversionDialog& d) {
  for (;;) {
    Flow flow = run_cycle(d);
    if (flow == Flow::kStartOver)
      continue;
    if (flow == Flow::kEndProgram) {
      d.mqo_file.discard();
      return kExitFinish;
    }
    platform::console_print(kPressKey);
    return platform::console_wait_key();
  }
}

}  // namespace dialog
