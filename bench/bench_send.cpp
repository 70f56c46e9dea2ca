// A send of a full 1500-record program to the simulated brick paced at 2400 baud: how much of the
// send's wall time is bytes on the wire (the rest is the host's own turnaround, any pause between
// requests and the brick's thinking time), for the whole send, for the tasks (their records and
// downloads) and for the immediate records apart; the bytes and round trips each record costs, and
// how often the host spoke while the brick was still sending (which a real IR link would garble).
// The argument is the brick's thinking time before each reply, in ms.
// Then the bytes each program leaves on the brick: the examples and the 1500-record program, with
// what the same code would take with every jump in its far form.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "checker/check.h"
#include "language/command_table.h"
#include "cli/program_check.h"
#include "sim/pty_brick.h"
#include "link/send_program.h"
#include "driver/tower_spirit.h"

namespace {

// Ten tasks of 148 records (loops, waits, outputs, variables, ifs, sounds) and 20 immediate
// records: exactly the 1500 records the checker allows.
TLines ProgramOf1500Records() {
  const TLines pattern = {"Loop(CON,2)",   "On(Motor_a)",     "Wait(CON,5)",
                          "Off(Motor_a)",  "Endloop()",       "SetVar(1,CON,7)",
                          "If(VAR,1,GT,CON,3)", "PlaySystemSound(beep_sound)", "Endif()"};
  TLines lines;
  for (int i = 0; i < 10; ++i) lines.push_back("SetVar(" + std::to_string(i) + ",CON,0)");
  for (int task = 0; task < 10; ++task) {
    lines.push_back("BeginOfTask(" + std::to_string(task) + ")");
    for (int i = 0; i < 16; ++i) lines.insert(lines.end(), pattern.begin(), pattern.end());
    lines.push_back("SetFwd(Motor_b)");
    lines.push_back("PlaySystemSound(click_sound)");
    lines.push_back("Endoftask()");
  }
  for (int i = 0; i < 10; ++i) lines.push_back("SumVar(" + std::to_string(i) + ",CON,1)");
  return lines;
}

bool IsBlockRecord(const TCommandRecord& record, bool& inBlock) {
  const int command = record.Command;
  if (command == cmdBeginOfTask || command == cmdBeginOfSub) inBlock = true;
  const bool block = inBlock;
  if (command == cmdEndofSub || command == cmdEndoftask) inBlock = false;
  return block;
}

void BM_SendProgramAt2400Baud(benchmark::State& state) {
  TCheckerSession session;
  const TCheckOutcome outcome = RunCheck(session, ProgramOf1500Records(), {});
  if (!outcome.Checked || session.Program.CommandCount != MaxCommandRecords) {
    state.SkipWithError(("the program does not check: " + outcome.Message).c_str());
    return;
  }
  for (auto _ : state) {
    TPtyBrick brick;
    if (!brick.Start(true)) {
      state.SkipWithError(brick.ErrorText().c_str());
      return;
    }
    brick.WithBrick([&](TSimBrick& b) { b.ReplyGap = std::chrono::milliseconds(state.range(0)); });
    const QString path = QString::fromStdString(brick.SlavePath());
    TTowerSpirit spirit([path](int port) { return port == 1 ? path : QString(); });
    int failedDownloads = 0;
    QObject::connect(&spirit, &TSpirit::OnDownloadDone, [&](int16_t code, int16_t) { failedDownloads += code != 0; });
    if (!spirit.OpenPort() || !spirit.CheckCabling()) {
      state.SkipWithError("the simulated tower does not answer");
      return;
    }
    const auto wireNow = [&brick] { return brick.WithBrick([](TSimBrick& b) { return b.BytesIn + b.BytesOut; }); };
    const size_t wireBefore = wireNow();
    const TLinkCounters linkBefore = spirit.Link().Counters();
    std::chrono::duration<double> wallOf[2]{};  // immediate records, task records
    size_t wireOf[2]{};
    bool inBlock = false;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < session.Program.CommandCount; ++i) {
      const TCommandRecord& record = session.Program.CommandList[i];
      const int kind = IsBlockRecord(record, inBlock) ? 1 : 0;
      const auto recordStart = std::chrono::steady_clock::now();
      const size_t recordWire = wireNow();
      SendRecord(spirit, record);
      wallOf[kind] += std::chrono::steady_clock::now() - recordStart;
      wireOf[kind] += wireNow() - recordWire;
    }
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    const size_t wireBytes = wireNow() - wireBefore;
    const std::chrono::duration<double> onWire = TSimBrick::kByteTime * static_cast<long>(wireBytes);
    const auto share = [&](int kind) {
      const std::chrono::duration<double> wire = TSimBrick::kByteTime * static_cast<long>(wireOf[kind]);
      return wallOf[kind].count() > 0 ? wire.count() / wallOf[kind].count() : 0.0;
    };
    const TLinkCounters& link = spirit.Link().Counters();
    const double records = session.Program.CommandCount;
    state.SetIterationTime(wall.count());
    state.counters["wire_share"] = onWire.count() / wall.count();
    state.counters["wire_share_tasks"] = share(1);
    state.counters["wire_share_immediate"] = share(0);
    state.counters["wire_s"] = onWire.count();
    state.counters["bytes_per_record"] = static_cast<double>(wireBytes) / records;
    state.counters["round_trips_per_record"] = static_cast<double>(link.Requests - linkBefore.Requests) / records;
    state.counters["retries"] =
        static_cast<double>((link.Attempts - linkBefore.Attempts) - (link.Requests - linkBefore.Requests));
    state.counters["failed_downloads"] = failedDownloads;
    state.counters["collisions"] = brick.WithBrick([](TSimBrick& b) { return b.Collisions; });
  }
}

BENCHMARK(BM_SendProgramAt2400Baud)->Arg(0)->Arg(20)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The programs weighed; the last is the 1500-record program above.
constexpr const char* Programs[] = {"line_follower.klx", "sensor_log.klx", "shared_sub.klx", "touch_stop.klx",
                                    "1500 records"};
constexpr int kProgramCount = static_cast<int>(std::size(Programs));

bool ProgramNumbered(int index, TCommandList& program, std::string& error) {
  if (index == kProgramCount - 1) {
    TCheckerSession session;
    const TCheckOutcome outcome = RunCheck(session, ProgramOf1500Records(), {});
    error = outcome.Message;
    program = session.Program;
    return outcome.Checked;
  }
  const TFileCheck check = CheckProgramFile(QStringLiteral(KELVARO_EXAMPLES "/") + Programs[index]);
  error = (check.ReadError + check.Message).toStdString();
  program = check.Program;
  return check.Passed;
}

// The jumps of a block in their near form, each a byte shorter than its far form.
int NearJumps(const TBytes& code) {
  int near = 0;
  for (size_t at = 0; at < code.size();) {
    const std::optional<int> count =
        RcxFrame::RequestArgumentCount(code[at], code.data() + at + 1, code.size() - at - 1);
    if (!count || *count < 0) break;
    near += code[at] == 0x85 || code[at] == 0x27 || code[at] == 0x37;
    at += 1 + static_cast<size_t>(*count);
  }
  return near;
}

struct TStoredCode {
  size_t Bytes = 0;   // of every task and sub on the brick
  int NearJumps = 0;
  int Blocks = 0;
};

TStoredCode StoredCode(TSimRcx& rcx) {
  TStoredCode stored;
  const auto add = [&stored](const std::optional<TBytes>& block) {
    if (!block) return;
    stored.Bytes += block->size();
    stored.NearJumps += NearJumps(*block);
    ++stored.Blocks;
  };
  for (int slot = 0; slot < TSimRcx::kSlots; ++slot) {
    for (int task = 0; task < TSimRcx::kTasks; ++task) add(rcx.Task(slot, task));
    for (int sub = 0; sub < TSimRcx::kSubs; ++sub) add(rcx.Sub(slot, sub));
  }
  return stored;
}

// Sends the program to the simulated brick unpaced and weighs what it stored.
void BM_DownloadBytesPerProgram(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  state.SetLabel(Programs[index]);
  TCommandList program;
  std::string error;
  if (!ProgramNumbered(index, program, error)) {
    state.SkipWithError(("the program does not check: " + error).c_str());
    return;
  }
  TStoredCode stored;
  for (auto _ : state) {
    TPtyBrick brick;
    if (!brick.Start()) {
      state.SkipWithError(brick.ErrorText().c_str());
      return;
    }
    const QString path = QString::fromStdString(brick.SlavePath());
    TTowerSpirit spirit([path](int port) { return port == 1 ? path : QString(); });
    if (!spirit.OpenPort() || !spirit.CheckCabling()) {
      state.SkipWithError("the simulated tower does not answer");
      return;
    }
    for (int i = 0; i < program.CommandCount; ++i) SendRecord(spirit, program.CommandList[i]);
    stored = brick.WithBrick([](TSimBrick& b) { return StoredCode(b.Rcx); });
  }
  state.counters["download_bytes"] = static_cast<double>(stored.Bytes);
  state.counters["all_far_bytes"] = static_cast<double>(stored.Bytes) + stored.NearJumps;
  state.counters["near_jumps"] = stored.NearJumps;
  state.counters["blocks"] = stored.Blocks;
}

BENCHMARK(BM_DownloadBytesPerProgram)->DenseRange(0, kProgramCount - 1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
