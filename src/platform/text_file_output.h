#pragma once

// Output gathering (text_file_output.cc), which the row layout (text_file_rows.cc), the closing
// of a file (text_file.cc) and the replay of a part's output (text_file_parts.cc) use too.
//
// A write goes where the value of its file says: into the slot of a Write or Append file, whose
// bytes gather there and go to the host a block at a time, or into a part's output, whose bytes
// and writes wait there for the hand-over to replay them into their file. Each of the two has its
// own MakeRoom, Gathered, WriteBytes and Settle, and each writer is written once for both.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/text_file.h"
#include "platform/text_file_parts.h"
#include "platform/text_file_table.h"

namespace wendrop::platform {

// Hands the pending bytes to the host, or with `keepUnfinishedLine` those up to the last line
// end, moving the rest to the front. They leave the buffer before the host call, so a signal
// arriving meanwhile cannot hand them over twice; bytes the host refuses are lost, as a write
// that fails is.
std::int16_t FlushPending(FileSlot& slot, bool keepUnfinishedLine = false);

// Room for `size` more bytes at the end of the gathered output, handing what is gathered to the
// host first when they would not fit; null when they are too many to gather at all. Gathered()
// then counts them in.
char* MakeRoom(FileSlot& slot, std::size_t size, std::int32_t location);
void Gathered(FileSlot& slot, std::size_t size);
// Gathers the bytes, or hands them to the host at once when they are too many to gather.
void WriteBytes(FileSlot& slot, std::string_view bytes, std::int32_t location);
// Ends each write: from here on a signal hands its bytes over too, up to the last line end.
void Settle(FileSlot& slot);

// The same for a part's output (text_file_parts.cc): the bytes go into the output, and each write
// is kept there with the places it would raise from in the file, the first room asked for and
// the bytes that would go to the host at once; Settle ends the write.
char* MakeRoom(PartOutput& output, std::size_t size, std::int32_t location);
void Gathered(PartOutput& output, std::size_t size);
void WriteBytes(PartOutput& output, std::string_view bytes, std::int32_t location);
void Settle(PartOutput& output);

}  // namespace wendrop::platform
