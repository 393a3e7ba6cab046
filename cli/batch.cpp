// cli: the jobs of a batch and the clashes between them.
#include "cli/batch.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "cli/surf_name.h"
#include "platform/file_names.h"
#include "platform/output_file.h"
#include "platform/text_file.h"

namespace cli {
namespace {

constexpr std::string_view kModelExtension = ".mqo";
constexpr std::string_view kDirectoryItself = ".";

struct IdentityHash {
  std::size_t operator()(const platform::FileIdentity& identity) const {
    return std::hash<std::uint64_t>()(identity.device) ^
           (std::hash<std::uint64_t>()(identity.file) << 1);
  }
};

// What a name denotes, to compare names that may be spelled otherwise: the identity of the
// file there, or, for a file not yet made, the identity of its directory with its file name
// as the system compares it ("" for a directory that cannot be looked at, whose name counts
// as it stands).
struct NameKey {
  std::optional<platform::FileIdentity> identity;
  std::string place;  // for a file not yet made: directory identity and file name, or the name
};

NameKey key_of_place(std::string_view place) {
  NameKey key;
  key.identity = platform::identify_name(place);
  if (key.identity)
    return key;
  std::size_t file_start = platform::file_name_start(place);
  std::string directory(place.substr(0, file_start));
  std::optional<platform::FileIdentity> directory_identity =
      platform::identify_name(directory + std::string(kDirectoryItself));
  if (!directory_identity) {
    key.place = "name:" + std::string(place);
    return key;
  }
  key.place = std::to_string(directory_identity->device) + ":" +
              std::to_string(directory_identity->file) + "/" +
              platform::file_name_as_compared(place.substr(file_start));
  return key;
}

// A SURF file is where its name leads.
NameKey key_of_surf(std::string_view surf) {
  std::optional<std::string> place = platform::place_of_name(surf);
  return key_of_place(place ? std::string_view(*place) : surf);
}

// The first job of each key: the SURF files written so far, or the models.
class KeyIndex {
 public:
  std::optional<std::size_t> find(const NameKey& key) const {
    if (key.identity) {
      auto found = by_identity_.find(*key.identity);
      return found == by_identity_.end() ? std::nullopt : std::optional(found->second);
    }
    auto found = by_place_.find(key.place);
    return found == by_place_.end() ? std::nullopt : std::optional(found->second);
  }
  void add(const NameKey& key, std::size_t job) {
    if (key.identity)
      by_identity_.emplace(*key.identity, job);
    else
      by_place_.emplace(key.place, job);
  }

 private:
  std::unordered_map<platform::FileIdentity, std::size_t, IdentityHash> by_identity_;
  std::unordered_map<std::string, std::size_t> by_place_;
};

// A model that exists is known by its identity; one that does not fails when it is opened.
NameKey key_of_model(std::string_view model) {
  NameKey key;
  key.identity = platform::identify_name(model);
  return key;
}

// The clash of job `i`'s SURF file, whose key is `surf`, with the models of the other jobs and
// with the SURF files of the jobs before it. A SURF file that is the job's own model is left to the
// conversion, which refuses it.
std::optional<Clash> clash_of(const std::vector<Job>& jobs, std::size_t i, const NameKey& surf,
                              const NameKey& own_model, const KeyIndex& surfs_before,
                              const KeyIndex& models) {
  if (surf.identity && surf.identity == own_model.identity)
    return std::nullopt;
  std::optional<std::size_t> model = models.find(surf);
  if (model && *model != i)
    return Clash{Clash::Kind::kSurfIsAModel, jobs[*model].model.text};
  if (std::optional<std::size_t> earlier = surfs_before.find(surf))
    return Clash{Clash::Kind::kSurfOfAnEarlierModel, jobs[*earlier].model.text};
  return std::nullopt;
}

void find_clashes(std::vector<Job>& jobs) {
  std::vector<NameKey> model_keys;
  KeyIndex models;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    model_keys.push_back(key_of_model(jobs[i].model.text));
    if (model_keys.back().identity)
      models.add(model_keys.back(), i);
  }
  KeyIndex surfs;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    NameKey surf = key_of_surf(jobs[i].surf.text);
    jobs[i].clash = clash_of(jobs, i, surf, model_keys[i], surfs, models);
    surfs.add(surf, i);
  }
}

}  // namespace

std::string model_named(const std::string& given) {
  if (platform::name_exists(given))
    return given;
  std::string with_extension = given + std::string(kModelExtension);
  return platform::name_exists(with_extension) ? with_extension : given;
}

std::vector<Job> make_jobs(const Options& options) {
  std::vector<Job> jobs;
  jobs.reserve(options.models.size());
  for (const platform::Argument& given : options.models) {
    platform::Argument model{model_named(given.text)};
    platform::Argument surf =
        options.output ? *options.output : platform::Argument{default_surf_name(model.text)};
    jobs.push_back({std::move(model), std::move(surf), std::nullopt});
  }
  find_clashes(jobs);
  return jobs;
}

}  // namespace cli
