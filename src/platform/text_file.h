#pragma once

// Numbered text files: a file is opened in one of four modes under the lowest small number free,
// as DOS gives a program its next file number, and OpenFile gives a value that names it, which
// every read and write takes. A Write file's writes may go to
// a part's output instead (text_file_parts.h), named by a value of the same kind, so that a step
// writes to either with the same calls.
//
// Lines end in CR LF, CR or a lone LF, as a text written on any system ends them: a LF right
// after a CR belongs to that line end, and a LF after a LF ends an empty line. A byte 26
// (Ctrl-Z) ends the text data and is never read past. Written lines end in CR LF. Each open file
// counts the bytes written since its last line end (its column), which TabTo works from.
//
// Output is gathered and handed to the host in large blocks, and every way the run ends hands
// over what is gathered first, so each file holds exactly the bytes written before that moment.
// A stop from outside hands over the lines written, up to the last line end, so that the host
// never shows a line cut short. A host refusal (a full disk) shows as a fault at the next
// hand-over.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/errors.h"
#include "host/file_identity.h"
#include "host/file_owner.h"

namespace wendrop::platform {

// Which file is which, as the host tells them apart whatever name reaches them.
using FileIdentity = host::FileIdentity;
// Whose a file is, for the files a run as the administrator takes orders from.
using FileOwner = host::FileOwner;
// What the host found where it refused a file, beyond its error code.
using RefusalCause = host::RefusalCause;

// The block a file is read in and the output gathered for a file before it is handed over, in
// bytes: large, so that a log of millions of lines costs few host calls.
inline constexpr std::size_t kReadBlockSize = 256 * 1024;
inline constexpr std::size_t kWriteBufferSize = 256 * 1024;

struct PartOutput;

// A file to read or write, as a value: the slot of the numbered-file table it is open under, or
// a part's output, which takes a Write file's writes until they are replayed into it. It is
// copied freely and names whatever is open under its number, as a DOS file number does.
struct TextFile {
  int number = 0;  // 1 to 255 for a numbered file, 0 for a part's output
  PartOutput* partOutput = nullptr;
};

enum class FileMode {
  Read,    // must exist; read only, from the first byte
  Write,   // created when absent, cut to 0 bytes, unless it is kept from cutting
  Append,  // created when absent; writing starts at a Ctrl-Z among the last 256 bytes, else at
           // the end
  Probe,   // created empty when absent, writable by its owner alone; read-write, else
           // write-only, else read-only
};

// Opens the DOS name, upper-cased (a to z only), under the lowest number free, and gives its
// value. Faults: 64 for an empty name or one holding "*" or "?", 67 when all 255 numbers are in
// use, 53 for an absent file in Read mode, 76 for a missing directory, 75 for access refused, a
// file kept from cutting in Write mode or from appending in Append mode, and in either mode,
// when the run is root's, a file with more than one name (a hard link); and the other host
// faults. A refused file is left as it was.
TextFile OpenFile(std::string_view name, FileMode mode);
// No Write open cuts a file that the run reads or keeps, whatever name reaches it: one opened in
// Read mode since the start (closed or not), one open under another number, or one that a name
// given here names when the cut is due. Such an open is fault 75 and leaves the file as it
// was. Faults for the name as OpenFile has them. Nor does an Append open add to a file the run
// reads or has open, or to one opened in Write mode since the start: the error log may be none
// of the run's other files.
void KeepFromCutting(std::string_view name);
// Back to the start state, where no file is kept: for the tests, which make many runs in one
// process.
void ForgetFilesKeptFromCutting();
// Faults 52 when nothing is open under the number; a refused hand-over raises its fault after the
// file is closed.
void CloseFile(TextFile file);
// Closes every file; the first refused hand-over raises its fault once all are closed.
void CloseAllFiles();
// For the ends of a failed run: closes every file with what it holds, raising nothing.
void CloseAllFilesAfterFault();
// Async-signal-safe: hands the gathered bytes of every file to the host, up to the file's last
// line end, ignoring failures.
void HandOverFilesFromSignal();

// The next line of a Read file without its line end, as a view valid until the next read from
// the file: the lines are handed out from the part of the file they were cut into
// (text_file_parts.h), without a copy. Fault 62 when no byte is left before the end of the data,
// 15 for a line longer than the text limit.
std::string_view ReadLineView(TextFile file);
// The same line as a string of its own, and into `line`, reusing its storage.
std::string ReadLine(TextFile file);
void ReadLine(TextFile file, std::string& line);
// True when no byte is left or the next one is a Ctrl-Z. Fault 54 on other modes.
bool AtEndOfFile(TextFile file);

// The writer, for Write and Append files; fault 54 on the others, 61 when the disk fills.
void WriteText(TextFile file, std::string_view text);
void EndLine(TextFile file);
// Pads with blanks to 1-based `column` (1 to 256; any other counts as 1). A line already past
// it is ended first, and the blanks go on the next line.
void TabTo(TextFile file, int column);
// One item of a line for WriteItems: padding to `tabColumn` as TabTo does (0 pads nothing),
// then `text`, or, when `fieldPattern` is given, FormatNumberField(fieldPattern, fieldValue).
struct LineItem {
  int tabColumn = 0;
  std::string_view text;
  std::string_view fieldPattern;
  std::int64_t fieldValue = 0;
};
inline LineItem TextItem(int tabColumn, std::string_view text) {
  LineItem item;
  item.tabColumn = tabColumn;
  item.text = text;
  return item;
}
inline LineItem FieldItem(int tabColumn, std::string_view pattern, std::int64_t value) {
  LineItem item;
  item.tabColumn = tabColumn;
  item.fieldPattern = pattern;
  item.fieldValue = value;
  return item;
}
// Writes the items in order, each as TabTo and WriteText would: a line, or a table row, in one
// call rather than one for each of its many short items, with its number fields formed in place.
// At most kMostLineItems items; more is fault 5.
inline constexpr std::size_t kMostLineItems = 16;
void WriteItems(TextFile file, std::span<const LineItem> items);
// WriteItems and EndLine in turn, for items the caller has laid out itself as WriteItems would
// have laid them out, into the first `size` bytes of `row`, at most kMostFormedRow - 2, from the
// start of a line: the same bytes, handed over at the same moments, with the same faults. A
// table of millions of rows lays each out from a form of its own in fewer steps. The row holds
// the line ends its tabs made, if any.
inline constexpr std::size_t kMostFormedRow = 128;
using FormedRow = std::array<char, kMostFormedRow>;
void WriteFormedRow(TextFile file, const FormedRow& row, std::size_t size);
// The same with the row laid out where it is to stand: FormedRowRoom gives kMostFormedRow bytes
// of room after the gathered output, when it has them and the row's writes would hand nothing
// over, or null; the caller lays the row out there and FormedRowWritten takes it in, the row's
// last line starting `lastLineStart` bytes in. Room left unused is no write.
char* FormedRowRoom(TextFile file);
void FormedRowWritten(TextFile file, std::size_t size, std::size_t lastLineStart);

// The open file's size in bytes; the position does not move.
std::int64_t FileLength(TextFile file);
// Which file is open under the number, to be told from others by whatever name they are reached.
FileIdentity IdentityOfFile(TextFile file);
// For a file the run takes orders from: when the run is the host's administrator's, the file
// open under the number must be the administrator's own, owned by it and writable by nobody
// else, or the file is closed and the open is fault 75; any other run takes every file. Judged
// on the open file itself, so no name can be changed in between. A file a Probe open has just
// made is the run's own. Fault 52 when nothing is open under the number.
void RequireAdministratorsOwn(TextFile file);

// What the numbered files know of the last fault they raised, for the line that says what made
// a run fail: a fault raised while a file was opened or deleted, or while an open one was read,
// written or closed, concerns that file; any other fault concerns none.
struct FileFaultReport {
  bool concernsAFile = false;
  int fileNumber = 0;  // 0 for a file DeleteFile was given
  std::string name;    // the DOS name, as given
  // The host path used, or empty when the name reached none (a drive the host cannot reach). A
  // file that is not there has its last part as given, not upper-cased.
  std::string hostPath;
  // The host's own words for its refusal, or the numbered files' for a rule of their own that
  // refused it (a file the run reads, opened to be cut); empty when the fault says all or the
  // cause below does.
  std::string reason;
  // For a file refused as not the administrator's own (RequireAdministratorsOwn): whose it is.
  std::optional<FileOwner> foreignOwner;
  // What the host found where it refused (host/errors.h): the rule of its own that refused the
  // file (a directory, a read-only file, a link under root), or what explains its error (the
  // drive's own directory missing).
  RefusalCause cause = RefusalCause::None;
  bool absent = false;    // the file was not there, and the host refused to create it
  std::string causePath;  // the link not followed, or the drive's directory that is missing
  // Whose the link not followed is, or the file that a refusal of permission concerns.
  std::optional<FileOwner> owner;
};
// Formed when asked, so that raising a fault costs nothing more.
FileFaultReport LastFileFault();
// Forgets that fault, once it has been told, so that a later one is not taken for it.
void ForgetFileFault();
// The host path last opened under the file's number, kept when the file is closed; "" when
// none.
std::string LastHostPathOf(TextFile file);
// Async-signal-safe: the host path of the file open under the number; "" when none is.
std::string_view OpenHostPathFromSignal(int fileNumber);

// Deletes the one normal file the DOS name names, upper-cased as OpenFile has it, when the name
// is still the file `measured` (IdentityOfFile while it was open): a name that is a symbolic
// link, or another file by now, stays as it is, and that is no fault. Faults: 5 for an empty
// name, 64 for one holding "*" or "?", 53 when there is no such file, 76 for a missing
// directory, 75 for a directory or anything else that is not a regular file, and for a
// read-only file.
void DeleteFile(std::string_view name, const FileIdentity& measured);

}  // namespace wendrop::platform
