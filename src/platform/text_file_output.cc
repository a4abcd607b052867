// Output gathering for Write and Append files, and its hand-over to the host: at the next
// block, at closing, and on a signal that would end the run.

#include "platform/text_file_output.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "host/files.h"
#include "platform/fault_locations.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "platform/text_file_parts.h"
#include "platform/text_file_table.h"
#include "scan/byte_search.h"

namespace wendrop::platform {

namespace {

// The gathered bytes of the line not yet ended: a stop from outside leaves them out, so that
// every file it hands over ends with a whole line.
std::size_t UnfinishedLineSize(const FileSlot& slot) {
  return std::min<std::size_t>(slot.column, slot.gathered);
}

}  // namespace

std::int16_t FlushPending(FileSlot& slot, bool keepUnfinishedLine) {
  const std::size_t kept = keepUnfinishedLine ? UnfinishedLineSize(slot) : 0;
  const std::size_t size = slot.gathered - kept;
  if (size == 0) {
    return 0;
  }
  const FilesTurn turn;
  slot.settled.store(0, std::memory_order_relaxed);
  slot.gathered = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const std::int16_t fault = host::Write(slot.handle, slot.pending.get(), size);
  std::memmove(slot.pending.get(), slot.pending.get() + size, kept);
  slot.gathered = kept;
  return fault;
}

char* MakeRoom(FileSlot& slot, std::size_t size, std::int32_t location) {
  if (size > kWriteBufferSize - slot.gathered) {
    RaiseIfFault(slot, FlushPending(slot, true), location);
  }
  if (size > kWriteBufferSize - slot.gathered) {
    RaiseIfFault(slot, FlushPending(slot), location);
  }
  if (size >= kWriteBufferSize) {
    return nullptr;
  }
  return slot.pending.get() + slot.gathered;
}

void Gathered(FileSlot& slot, std::size_t size) {
  slot.gathered += size;
}

void Settle(FileSlot& slot) {
  slot.settled.store(slot.gathered - UnfinishedLineSize(slot),
                     std::memory_order_release);  // the bytes first
}

void WriteBytes(FileSlot& slot, std::string_view bytes, std::int32_t location) {
  char* room = MakeRoom(slot, bytes.size(), location);
  if (room == nullptr) {
    const FilesTurn turn;
    RaiseIfFault(slot, host::Write(slot.handle, bytes.data(), bytes.size()), location);
    return;
  }
  scan::CopyBytes(room, bytes);
  Gathered(slot, bytes.size());
}

void HandOverFilesFromSignal() {
  host::HoldFilesForHandOver();  // for good: the process ends after this
  for (FileSlot& slot : FileTable()) {
    const std::size_t settled = slot.settled.load(std::memory_order_acquire);
    if (slot.open.load(std::memory_order_acquire) && settled > 0) {
      host::WriteFromSignal(slot.handle, slot.pending.get(), settled);
      slot.settled.store(0, std::memory_order_relaxed);
    }
  }
}

namespace {

template <typename Output>
void WriteTextTo(Output& output, std::string_view text) {
  WriteBytes(output, text, kLocationWriteTextWrite);
  output.column += static_cast<std::uint32_t>(text.size());
  Settle(output);
}

template <typename Output>
void EndLineIn(Output& output) {
  WriteBytes(output, "\r\n", kLocationEndLineWrite);
  output.column = 0;
  Settle(output);
}

}  // namespace

void WriteText(TextFile file, std::string_view text) {
  if (file.partOutput != nullptr) {
    WriteTextTo(*file.partOutput, text);
  } else {
    WriteTextTo(WriteSlot(file.number, kLocationWriteTextFileNumber), text);
  }
}

void EndLine(TextFile file) {
  if (file.partOutput != nullptr) {
    EndLineIn(*file.partOutput);
  } else {
    EndLineIn(WriteSlot(file.number, kLocationEndLineFileNumber));
  }
}

}  // namespace wendrop::platform
