// cli: the models of one batch and the SURF files they convert to, checked against each other
// before the first conversion, since each one changes what the names hold.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "cli/options.h"
#include "platform/arguments.h"

namespace cli {

// A model's SURF file that the batch must not write: the SURF file of an earlier model of the
// batch (written twice, the earlier conversion would be lost), or a model of the batch itself.
struct Clash {
  enum class Kind { kSurfOfAnEarlierModel, kSurfIsAModel };
  Kind kind;
  std::string other_model;  // the model of the other job, as the batch names it
};

// One model of the batch and the SURF file it converts to.
struct Job {
  platform::Argument model;
  platform::Argument surf;
  std::optional<Clash> clash;
};

// The model a name given on the command line means: the name itself, or, when nothing stands
// under it and a file stands under it with ".mqo" added, that name (as the dialogue adds
// ".mqo" to a name typed without it).
std::string model_named(const std::string& given);

// The jobs of the options' models, in their order: each model as model_named gives it, its
// SURF file the -o name or the one beside it, and the clash of its SURF file with the batch,
// if any. A SURF name is compared with the others where it leads (through a link): by the
// identity of the file there where one exists, else by its directory's identity and its file
// name (on Windows regardless of case). A SURF file that is the model of its own job is no
// clash here: the conversion refuses it.
std::vector<Job> make_jobs(const Options& options);

}  // namespace cli
