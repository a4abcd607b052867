#pragma once

// One log-on line of the callers log, as the bulletin lists it.

#include <array>
#include <concepts>
#include <cstdint>
#include <string_view>

namespace wendrop::callers {

inline constexpr std::size_t kDisplayNameLength = 30;

// The name as the bulletin lists it, held by value: it is joined from two words of the line, and
// a copy of its own keeps it whatever becomes of the line's bytes.
struct DisplayName {
  std::array<char, kDisplayNameLength> bytes{};
  std::uint8_t size = 0;

  DisplayName() = default;
  // Keeps the first 30 bytes of a text.
  template <typename Text>
  requires std::convertible_to<const Text&, std::string_view> DisplayName(const Text& text) {
    size = static_cast<std::uint8_t>(std::string_view(text).copy(bytes.data(), bytes.size()));
  }

  operator std::string_view() const { return std::string_view(bytes.data(), size); }
};

// No field is trimmed; texts are the log's bytes. The display name is the record's own; the
// other texts view the line, so that a record costs no allocation on a log of millions of
// lines, and they are good only while the line's bytes are (for the reader's line, until the
// next line is read).
struct CallerRecord {
  std::string_view firstName;  // word 1
  std::string_view lastName;   // word 2 of the long form; empty in the short form
  DisplayName displayName;     // first and last name joined by a blank, at most 30 bytes, cut
                               // before a ":" or ";"
  std::string_view date;       // the date word, unchanged
  std::string_view time;       // the time word, unchanged
  std::string_view speedText;  // the speed word before its first "E", or "Local"
  // Read from speedText; 0 for "Local". Real logs hold speeds past 32767 (38400, 115200), so
  // the value is kept whole, clamped only to 32 bits.
  std::int32_t speed = 0;
  std::string_view errorCorrection = " No";  // "Yes" when the speed word holds an "E"
  std::int32_t node = 0;                     // the node word without its full stops
};

}  // namespace wendrop::callers
