#pragma once

// What the fuzz targets share: stopping on a broken property, and for the targets that read
// files, a scratch directory that drive F: stands for, holding the one file each input becomes.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace wendrop::fuzz {

// Stops the run, so libFuzzer keeps the input that broke the property.
inline void Require(bool property) {
  if (!property) {
    __builtin_trap();
  }
}

inline std::filesystem::path& ScratchDirectory() {
  static std::filesystem::path directory;
  return directory;
}

// A fresh directory for drive F:. The fuzzer's own directory stays the current one, for the
// corpus and the crash files.
inline void MakeScratchDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "wendrop-fuzz-XXXXXX");
  if (mkdtemp(pattern.data()) == nullptr || setenv("WENDROP_DRIVE_F", pattern.c_str(), 1) != 0) {
    std::perror("wendrop-fuzz scratch directory");
    std::exit(1);
  }
  ScratchDirectory() = pattern;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(ScratchDirectory(), ignored);
  });
}

inline void WriteScratchFile(const char* hostName, std::string_view bytes) {
  std::FILE* file = std::fopen((ScratchDirectory() / hostName).c_str(), "wb");
  Require(file != nullptr);
  Require(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
  Require(std::fclose(file) == 0);
}

}  // namespace wendrop::fuzz
