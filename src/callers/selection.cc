#include "callers/selection.h"

#include <string_view>

#include "platform/text.h"

namespace wendrop::callers {

namespace {

// Whether "FIRST LAST", the whole words upper-cased with one blank between whatever the log held
// between them, is the excluded name. Compared in place: it runs for every log-on line.
bool IsExcludedName(std::string_view firstName, std::string_view lastName,
                    std::string_view exclude) {
  if (exclude.size() != firstName.size() + 1 + lastName.size()) {
    return false;
  }
  const auto sameUpperCased = [](std::string_view word, std::string_view expected) {
    for (std::size_t i = 0; i < word.size(); ++i) {
      if (platform::UpperCaseByte(static_cast<unsigned char>(word[i])) !=
          static_cast<unsigned char>(expected[i])) {
        return false;
      }
    }
    return true;
  };
  return sameUpperCased(firstName, exclude.substr(0, firstName.size())) &&
         exclude[firstName.size()] == ' ' &&
         sameUpperCased(lastName, exclude.substr(firstName.size() + 1));
}

}  // namespace

bool IsListed(const CallerRecord& record, const setup::SetupConfig& config) {
  if (config.local == "NO" && record.speedText == "Local") {
    return false;
  }
  return !IsExcludedName(record.firstName, record.lastName, config.exclude);
}

}  // namespace wendrop::callers
