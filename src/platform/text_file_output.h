#pragma once

// Output gathering (text_file_output.cc), which the row layout (text_file_rows.cc) and the
// closing of a file (text_file.cc) use too.

#include <cstddef>
#include <cstdint>
#include <string_view>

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
// Ends each write: from here on a signal hands its bytes over too, up to the last line end.
void Settle(FileSlot& slot);

// Gathers the bytes, or hands them to the host at once when they are too many to gather.
void WriteBytes(FileSlot& slot, std::string_view bytes, std::int32_t location);

// The same three for a slot that stands for a file bound to a part (text_file_parts.cc): the
// bytes go into the part's output, and each write is kept there with the places it would raise
// from, the first room asked for and the bytes handed over at once.
char* MakeRoomInPart(FileSlot& slot, std::size_t size, std::int32_t location);
void WriteDirectIntoPart(FileSlot& slot, std::string_view bytes, std::int32_t location);
void EndWriteIntoPart(FileSlot& slot);

}  // namespace wendrop::platform
