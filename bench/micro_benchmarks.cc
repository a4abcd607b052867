// Micro-benchmarks of the three steps every callers-log line goes through: reading it,
// parsing it, and for a listed call writing its bulletin row. Configure a Release tree with
// -DWENDROP_BENCHMARKS=ON and run its wendrop_micro_benchmarks.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "bulletin/bulletin_writer.h"
#include "callers/line_parser.h"
#include "driver/screens.h"
#include "platform/console.h"
#include "platform/text_file.h"

namespace wendrop {

namespace {

// One line of each kind, as the host writes them.
constexpr std::string_view kCallOpener =
    "**** 12-22-26 08:14  Node 1: incoming call, CONNECT 14400/ARQ";
constexpr std::string_view kIgnored = "  Downloaded WEATHER.ZIP (41 KB)";
constexpr std::string_view kRejected = "Carrier lost on node 3 before log-on";
constexpr std::string_view kLongLogOn =
    "Jane Doe logged in on 12-22-26 08:15 with 14400E baud to node 1";
constexpr std::string_view kShortLogOn = "Ann logged in on 12-22-26 09:02 with 2400 baud to node 2";

// A fresh directory under the system's temporary one; each benchmark removes its own.
std::filesystem::path MakeScratchDirectory() {
  std::string pattern = std::filesystem::temp_directory_path() / "wendrop-bench-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  return pattern;
}

void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
    std::perror(path.c_str());
    std::exit(1);
  }
  std::fclose(file);
}

void ParseLine(benchmark::State& state, std::string_view line) {
  callers::CallerRecord record;
  for (auto _ : state) {
    callers::LineKind kind = callers::ParseCallersLine(line, record);
    benchmark::DoNotOptimize(kind);
    benchmark::DoNotOptimize(record);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ParseCallOpener(benchmark::State& state) {
  ParseLine(state, kCallOpener);
}
void BM_ParseIgnored(benchmark::State& state) {
  ParseLine(state, kIgnored);
}
void BM_ParseRejectedLogOn(benchmark::State& state) {
  ParseLine(state, kRejected);
}
void BM_ParseLongFormLogOn(benchmark::State& state) {
  ParseLine(state, kLongLogOn);
}
void BM_ParseShortFormLogOn(benchmark::State& state) {
  ParseLine(state, kShortLogOn);
}
BENCHMARK(BM_ParseCallOpener);
BENCHMARK(BM_ParseIgnored);
BENCHMARK(BM_ParseRejectedLogOn);
BENCHMARK(BM_ParseLongFormLogOn);
BENCHMARK(BM_ParseShortFormLogOn);

// A callers log of `calls` entries of four lines: opener, log-on, two activity lines.
std::string CallersLogText(int calls) {
  std::string text;
  for (int i = 0; i < calls; ++i) {
    for (const std::string_view line :
         {kCallOpener, i % 5 == 0 ? kShortLogOn : kLongLogOn, kIgnored,
          std::string_view("  Logged off after 6 minutes")}) {
      text += line;
      text += "\r\n";
    }
  }
  return text;
}

// Reads the whole log each iteration: an end test, then a line, as a copy (`asView` false, as
// the setup reader takes its lines) or as a view into the part it lies in (as the pass does).
void ReadWholeLog(benchmark::State& state, bool asView) {
  const std::filesystem::path scratch = MakeScratchDirectory();
  const std::string text = CallersLogText(static_cast<int>(state.range(0)) / 4);
  const std::filesystem::path log = scratch / "CALLERS.LOG";
  WriteBytes(log, text);
  std::int64_t lines = 0;
  for (auto _ : state) {
    const platform::TextFile callersLog =
        platform::OpenFile(log.string(), platform::FileMode::Read);
    while (!platform::AtEndOfFile(callersLog)) {
      if (asView) {
        std::string_view line = platform::ReadLineView(callersLog);
        benchmark::DoNotOptimize(line);
      } else {
        std::string line = platform::ReadLine(callersLog);
        benchmark::DoNotOptimize(line);
      }
      ++lines;
    }
    platform::CloseFile(callersLog);
  }
  std::filesystem::remove_all(scratch);
  // The log's number may go to a later benchmark's bulletin, which must not be refused as a
  // file read.
  platform::ForgetFilesKeptFromCutting();
  state.SetItemsProcessed(lines);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_ReadLine(benchmark::State& state) {
  ReadWholeLog(state, false);
}
void BM_ReadLineView(benchmark::State& state) {
  ReadWholeLog(state, true);
}
BENCHMARK(BM_ReadLine)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLineView)->Arg(100'000)->Unit(benchmark::kMillisecond);

callers::CallerRecord JaneDoe() {
  callers::CallerRecord record;
  record.firstName = "Jane";
  record.lastName = "Doe";
  record.displayName = "Jane Doe";
  record.date = "12-22-26";
  record.time = "08:15";
  record.speedText = "14400";
  record.speed = 14400;
  record.errorCorrection = "Yes";
  record.node = 1;
  return record;
}

// Rows go to a temporary bulletin, started afresh now and then so it stays small.
void BM_WriteBulletinRow(benchmark::State& state) {
  constexpr std::int64_t kRowsPerFile = 100'000;
  const std::filesystem::path scratch = MakeScratchDirectory();
  const std::string bulletin = (scratch / "CALLERS.BBS").string();
  const callers::CallerRecord record = JaneDoe();
  platform::TextFile file = platform::OpenFile(bulletin, platform::FileMode::Write);
  std::int64_t rows = 0;
  for (auto _ : state) {
    bulletin::WriteBulletinRow(file, static_cast<std::int16_t>(rows % 1000), record);
    if (++rows % kRowsPerFile == 0) {
      state.PauseTiming();
      platform::CloseFile(file);
      file = platform::OpenFile(bulletin, platform::FileMode::Write);
      state.ResumeTiming();
    }
  }
  platform::CloseFile(file);
  std::filesystem::remove_all(scratch);
  state.SetItemsProcessed(rows);
}
BENCHMARK(BM_WriteBulletinRow);

// The count of lines read, shown for every line of the log.
void BM_ShowLinesRead(benchmark::State& state) {
  platform::ResetConsole();
  std::int16_t linesRead = 0;
  for (auto _ : state) {
    linesRead = static_cast<std::int16_t>(linesRead + 1);
    driver::ShowLinesRead(linesRead);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShowLinesRead);

}  // namespace

}  // namespace wendrop
