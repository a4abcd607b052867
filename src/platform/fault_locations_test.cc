/*
 * Reads the location constants as text from the headers under the source tree and checks their
 * numbers across folders. LocationsOfAllFolders gathers the well-formed declarations and reports
 * malformed ones as it goes. The test first ties that list to a compiled constant, then checks
 * each entry against its folder's hundred and a map of the numbers met so far. The source tree
 * must therefore be present when the test runs.
 */
#include "platform/fault_locations.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace wendrop::platform {

namespace {

// The hundred each folder's locations lie in; the host shares the platform's.
const std::map<std::string, int> kHundredOfFolder = {
    {"driver", 100}, {"setup", 200},    {"callers", 300}, {"bulletin", 400},
    {"errors", 500}, {"platform", 600}, {"host", 600},
};

struct Location {
  std::string folder;
  std::string name;
  int number = 0;
};

// Every constant of every folder's fault_locations.h, read from the text so that none is
// missed. A declaration in another form than the one line each has is itself a failure.
std::vector<Location> LocationsOfAllFolders() {
  const std::regex declaration(R"(inline constexpr std::int32_t (kLocation\w+) = (\d+);)");
  std::vector<Location> locations;
  const std::filesystem::path source = std::filesystem::path(WENDROP_SOURCE_DIR) / "src";
  for (const auto& entry : std::filesystem::directory_iterator(source)) {
    const std::filesystem::path header = entry.path() / "fault_locations.h";
    if (!entry.is_directory() || !std::filesystem::exists(header)) {
      continue;
    }
    const std::string folder = entry.path().filename().string();
    std::istringstream lines(ReadHostFile(header.string()));
    int found = 0;
    for (std::string line; std::getline(lines, line);) {
      if (line.find("constexpr") == std::string::npos) {
        continue;
      }
      std::smatch match;
      // The whole line must match, so even a comment after the semicolon fails here. The loop goes
      // on, and the empty match keeps the line out of the list.
      EXPECT_TRUE(std::regex_match(line, match, declaration)) << folder << ": " << line;
      if (!match.empty()) {
        locations.push_back({folder, match[1], std::stoi(match[2])});
        ++found;
      }
    }
    EXPECT_LT(0, found) << folder << " has a header of fault locations without one";
  }
  return locations;
}

}  // namespace

TEST(FaultLocations, EachNumberIsOneFoldersOnceAndInItsHundred) {
  const std::vector<Location> locations = LocationsOfAllFolders();
  // The text read is the header compiled.
  const auto openFileNumber =
      std::find_if(locations.begin(), locations.end(),
                   [](const Location& l) { return l.name == "kLocationOpenFileNumber"; });
  ASSERT_NE(locations.end(), openFileNumber);
  EXPECT_EQ(kLocationOpenFileNumber, openFileNumber->number);
  std::map<int, std::string> placeOfNumber;
  for (const Location& location : locations) {
    const std::string place = location.folder + "/" + location.name;
    SCOPED_TRACE(place);
    const auto hundred = kHundredOfFolder.find(location.folder);
    // Ends the test here, since `hundred` is dereferenced next.
    ASSERT_NE(kHundredOfFolder.end(), hundred) << "a folder with no hundred of its own";
    // Integer division drops the last two digits: 618 / 100 * 100 is 600.
    EXPECT_EQ(hundred->second, location.number / 100 * 100) << location.number;
    // On a duplicate, emplace keeps the existing entry, so `earlier` names the place met first.
    const auto [earlier, isNew] = placeOfNumber.emplace(location.number, place);
    EXPECT_TRUE(isNew) << location.number << " is " << earlier->second << "'s too";
  }
}

}  // namespace wendrop::platform
