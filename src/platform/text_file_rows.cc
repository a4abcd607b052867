// Tabs and rows: TabTo's padding, and WriteItems, which lays a row out in one go.

#include <array>
#include <cstring>
#include <span>
#include <string>

#include "fault.h"
#include "platform/fault_locations.h"
#include "platform/number_field.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "platform/text_file_output.h"
#include "platform/text_file_parts.h"
#include "platform/text_file_table.h"
#include "scan/byte_search.h"

namespace wendrop::platform {

namespace {

// What a tab writes at `column` (the bytes since the last line end): the rule that places every
// column of the bulletin. The target is `tabColumn` - 1 for 1 to 256, else 0; a line already
// past it is ended first, and blanks fill up to it.
struct Tab {
  bool endsLine = false;
  std::uint32_t blanks = 0;
  std::uint32_t column = 0;  // where the line stands after it
};

Tab TabFrom(std::uint32_t column, int tabColumn) {
  const std::uint32_t target =
      (tabColumn >= 1 && tabColumn <= 256) ? static_cast<std::uint32_t>(tabColumn - 1) : 0;
  Tab tab;
  tab.endsLine = column > target;
  tab.blanks = target - (tab.endsLine ? 0 : column);
  tab.column = target;
  return tab;
}

std::size_t TabSize(const Tab& tab) {
  return (tab.endsLine ? 2 : 0) + tab.blanks;
}

// Writes the tab's bytes from `to`, which are blanks already; gives where they end.
char* PutTab(const Tab& tab, char* to) {
  if (tab.endsLine) {
    *to++ = '\r';
    *to++ = '\n';
  }
  return to + tab.blanks;
}

bool IsField(const LineItem& item) {
  return !item.fieldPattern.empty();
}

// How each of a row's items is laid out, told once, before the row is: its tab and its width;
// a field's pattern is checked then.
struct ItemLayout {
  Tab tab;
  std::uint32_t width = 0;
};
using RowLayout = std::array<ItemLayout, kMostLineItems>;

// The bytes the row adds to a line at `column`; `column` becomes the one after the row.
std::size_t MeasureRow(std::span<const LineItem> items, std::uint32_t& column, RowLayout& layout) {
  std::size_t size = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const LineItem& item = items[i];
    ItemLayout& at = layout[i];
    at.tab = item.tabColumn != 0 ? TabFrom(column, item.tabColumn) : Tab{false, 0, column};
    at.width = static_cast<std::uint32_t>(
        IsField(item) ? MeasureNumberField(item.fieldPattern, item.fieldValue).width
                      : item.text.size());
    size += TabSize(at.tab) + at.width;
    column = at.tab.column + at.width;
  }
  return size;
}

// Writes the row's `size` bytes from `to`: blanks throughout, then the texts and any line ends
// over them.
void LayOutRow(std::span<const LineItem> items, const RowLayout& layout, std::size_t size,
               char* to) {
  std::memset(to, ' ', size);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const LineItem& item = items[i];
    to = PutTab(layout[i].tab, to);
    if (IsField(item)) {
      PlaceNumberField(NumberField{item.fieldValue, item.fieldPattern.size(), layout[i].width}, to);
    } else {
      scan::CopyBytes(to, item.text);
    }
    to += layout[i].width;
  }
}

template <typename Output>
void TabIn(Output& output, int column) {
  const Tab tab = TabFrom(output.column, column);
  char* const room =
      MakeRoom(output, TabSize(tab), kLocationTabToWrite);  // at most 257 bytes: there is room
  std::memset(room, ' ', TabSize(tab));
  PutTab(tab, room);
  Gathered(output, TabSize(tab));
  output.column = tab.column;
  Settle(output);
}

// The row goes into the gathered output whole, so a signal hands it over whole or not at all.
template <typename Output>
void WriteItemsTo(Output& output, std::span<const LineItem> items) {
  RequireRange(items.size() <= kMostLineItems, kLocationWriteItemsCount);
  RowLayout layout;
  std::uint32_t columnAfter = output.column;
  const std::size_t size = MeasureRow(items, columnAfter, layout);
  char* room = MakeRoom(output, size, kLocationWriteItemsWrite);
  std::string longRow;  // a row longer than the buffer, laid out aside and handed over at once
  if (room == nullptr) {
    longRow.resize(size);
    room = longRow.data();
  }
  LayOutRow(items, layout, size, room);
  output.column = columnAfter;
  if (longRow.empty()) {
    Gathered(output, size);
  } else {
    WriteBytes(output, longRow, kLocationWriteItemsLongRow);
  }
  Settle(output);
}

// The file's column after the row: the bytes after its last line end.
std::uint32_t ColumnAfter(std::string_view row) {
  const std::size_t lastLineEnd = row.rfind('\n');
  return static_cast<std::uint32_t>(
      lastLineEnd == std::string_view::npos ? row.size() : row.size() - lastLineEnd - 1);
}

// Room for a formed row and its line end in what is gathered, or null.
char* FormedRowRoomIn(FileSlot& slot) {
  if (kMostFormedRow + 2 > kWriteBufferSize - slot.gathered) {
    return nullptr;
  }
  return slot.pending.get() + slot.gathered;
}

char* FormedRowRoomIn(PartOutput& output) {
  if (output.current.roomLocation != 0 || output.current.directLocation != 0 ||
      kMostFormedRow + 2 > output.capacity - output.gathered) {
    return nullptr;
  }
  return output.bytes.get() + output.gathered;
}

// The row laid out in the room and its line end, as the row's write and the line end's.
void FormedRowWrittenIn(FileSlot& slot, std::size_t size, std::size_t /*lastLineStart*/) {
  std::memcpy(slot.pending.get() + slot.gathered + size, "\r\n", 2);
  Gathered(slot, size + 2);
  slot.column = 0;
  Settle(slot);
}

void FormedRowWrittenIn(PartOutput& output, std::size_t size, std::size_t lastLineStart) {
  std::memcpy(output.bytes.get() + output.gathered + size, "\r\n", 2);
  PartWrite write = output.current;
  write.end = static_cast<std::uint32_t>(output.gathered + size);
  write.column = static_cast<std::uint32_t>(size - lastLineStart);
  write.roomLocation = kLocationWriteItemsWrite;
  output.writes.push_back(write);
  write.end += 2;
  write.column = 0;
  write.roomLocation = kLocationEndLineWrite;
  output.writes.push_back(write);
  output.gathered += size + 2;
  output.size = output.gathered;
  output.column = 0;
}

// As WriteItemsTo and EndLine's own step would write it: the row's write, then the line end's.
// The quick way, where the output has room for both, is FormedRowRoom's.
template <typename Output>
void WriteFormedRowTo(Output& output, const FormedRow& formed, std::size_t size) {
  const std::string_view row(formed.data(), size);
  char* const room = MakeRoom(output, row.size(), kLocationWriteItemsWrite);
  if (room != nullptr || row.empty()) {  // an empty output may have no bytes to point into
    scan::CopyBytes(room, row);
    Gathered(output, row.size());
  } else {
    WriteBytes(output, row, kLocationWriteItemsLongRow);
  }
  output.column = ColumnAfter(row);
  Settle(output);
  WriteBytes(output, "\r\n", kLocationEndLineWrite);
  output.column = 0;
  Settle(output);
}

}  // namespace

void TabTo(TextFile file, int column) {
  if (file.partOutput != nullptr) {
    TabIn(*file.partOutput, column);
  } else {
    TabIn(WriteSlot(file.number, kLocationTabToFileNumber), column);
  }
}

char* FormedRowRoom(TextFile file) {
  if (file.partOutput != nullptr) {
    return FormedRowRoomIn(*file.partOutput);
  }
  return FormedRowRoomIn(WriteSlot(file.number, kLocationWriteItemsFileNumber));
}

void FormedRowWritten(TextFile file, std::size_t size, std::size_t lastLineStart) {
  if (file.partOutput != nullptr) {
    FormedRowWrittenIn(*file.partOutput, size, lastLineStart);
  } else {
    FormedRowWrittenIn(WriteSlot(file.number, kLocationWriteItemsFileNumber), size, lastLineStart);
  }
}

void WriteFormedRow(TextFile file, const FormedRow& row, std::size_t size) {
  if (file.partOutput != nullptr) {
    WriteFormedRowTo(*file.partOutput, row, size);
  } else {
    WriteFormedRowTo(WriteSlot(file.number, kLocationWriteItemsFileNumber), row, size);
  }
}

void WriteItems(TextFile file, std::span<const LineItem> items) {
  if (file.partOutput != nullptr) {
    WriteItemsTo(*file.partOutput, items);
  } else {
    WriteItemsTo(WriteSlot(file.number, kLocationWriteItemsFileNumber), items);
  }
}

}  // namespace wendrop::platform
