// Tabs and rows: TabTo's padding and WriteItems' rows laid out in one go.

#include <array>
#include <cstring>
#include <span>

#include "platform/number_field.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "platform/text_file_output.h"
#include "platform/text_file_table.h"

namespace wendrop::platform {

namespace {

// Blanks a word at a time; the buffer's slack takes what the last word writes past them.
void FillBlanks(char* to, std::size_t count) {
  constexpr std::uint64_t kBlanks = 0x2020202020202020;
  for (std::size_t at = 0; at < count; at += sizeof kBlanks) {
    std::memcpy(to + at, &kBlanks, sizeof kBlanks);
  }
}

// The column TabTo pads to, counted from 0.
std::uint32_t TabTarget(int column) {
  return (column >= 1 && column <= 256) ? static_cast<std::uint32_t>(column - 1) : 0;
}

void TabToIn(FileSlot& slot, int column, std::int32_t location) {
  const std::uint32_t target = TabTarget(column);
  if (slot.column > target) {
    EndLineIn(slot, 612);
  }
  const std::size_t blanks = target - slot.column;
  char* room = MakeRoom(slot, blanks, location);  // at most 255, so there is always room
  FillBlanks(room, blanks);
  Gathered(slot, blanks);
  slot.column = target;
}

bool IsField(const LineItem& item) {
  return !item.fieldPattern.empty();
}

std::size_t ItemWidth(const LineItem& item) {
  return IsField(item) ? NumberFieldWidth(item.fieldPattern, item.fieldValue) : item.text.size();
}

// The widths of a row's items, each told once: a row has a few, and a longer line is told
// again as it is laid out.
constexpr std::size_t kKeptWidths = 16;
using ItemWidths = std::array<std::uint32_t, kKeptWidths>;

// How many bytes WriteItems adds for `items` to a line at `column`.
std::size_t ItemsSize(std::span<const LineItem> items, std::uint32_t column, ItemWidths& widths) {
  std::size_t size = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const LineItem& item = items[i];
    if (item.tabColumn != 0) {
      const std::uint32_t target = TabTarget(item.tabColumn);
      if (column > target) {
        size += 2;  // the line end TabTo writes
        column = 0;
      }
      size += target - column;
      column = target;
    }
    const std::size_t width = ItemWidth(item);
    if (i < kKeptWidths) {
      widths[i] = static_cast<std::uint32_t>(width);
    }
    size += width;
    column += static_cast<std::uint32_t>(width);
  }
  return size;
}

}  // namespace

void TabTo(int fileNumber, int column) {
  FileSlot& slot = WriteSlot(fileNumber, 630);
  TabToIn(slot, column, 630);
  Settle(slot);
}

void WriteItems(int fileNumber, std::span<const LineItem> items) {
  FileSlot& slot = WriteSlot(fileNumber, 646);
  ItemWidths widths;
  const std::size_t size = ItemsSize(items, slot.column, widths);
  char* const room = MakeRoom(slot, size, 647);
  if (room == nullptr) {  // a line as long as a block, item by item
    for (const LineItem& item : items) {
      if (item.tabColumn != 0) {
        TabToIn(slot, item.tabColumn, 647);
      }
      WriteTextIn(slot,
                  IsField(item) ? FormatNumberField(item.fieldPattern, item.fieldValue)
                                : std::string(item.text),
                  647);
    }
    Settle(slot);
    return;
  }
  // Laid out in one go: blanks throughout, then the texts and any line ends over them.
  std::memset(room, ' ', size);
  char* at = room;
  std::uint32_t column = slot.column;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const LineItem& item = items[i];
    if (item.tabColumn != 0) {
      const std::uint32_t target = TabTarget(item.tabColumn);
      if (column > target) {
        *at++ = '\r';
        *at++ = '\n';
        column = 0;
      }
      at += target - column;
      column = target;
    }
    const std::size_t width = i < kKeptWidths ? widths[i] : ItemWidth(item);
    if (IsField(item)) {
      FormNumberField(item.fieldPattern, item.fieldValue, width, at);
    } else {
      CopyBytes(at, item.text);
    }
    at += width;
    column += static_cast<std::uint32_t>(width);
  }
  Gathered(slot, size);
  slot.column = column;
  Settle(slot);
}

void WriteNumber(int fileNumber, std::int64_t value) {
  WriteText(fileNumber, NumberItemText(value));
}

}  // namespace wendrop::platform
