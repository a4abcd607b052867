#pragma once

// Output gathering, shared by the writer (text_file_output.cc), the row layout
// (text_file_rows.cc) and the closing of a file (text_file.cc).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/text_file_table.h"

namespace wendrop::platform {

// Hands the pending bytes to the host. They leave the buffer before the host call, so a signal
// arriving meanwhile cannot hand them over twice; bytes the host refuses are lost, as a write
// that fails is.
std::int16_t FlushPending(FileSlot& slot);

// Room for `size` more bytes at the end of the gathered output, handing what is gathered to the
// host first when they would not fit; null when they are too many to gather at all. Gathered()
// then counts them in.
char* MakeRoom(FileSlot& slot, std::size_t size, std::int32_t location);
void Gathered(FileSlot& slot, std::size_t size);
// Ends each write: from here on a signal hands its bytes over too.
void Settle(FileSlot& slot);

// Gathers the bytes, or hands them to the host at once when they are too many to gather.
void WriteBytes(FileSlot& slot, std::string_view bytes, std::int32_t location);
// The line end, and text that moves the column on.
void EndLineIn(FileSlot& slot, std::int32_t location);
void WriteTextIn(FileSlot& slot, std::string_view text, std::int32_t location);

}  // namespace wendrop::platform
