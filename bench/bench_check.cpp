// The whole "Chec&k" of large programs: cost should grow with the text, and a full program of
// 1500 statements with 201 user strings should check in well under a millisecond.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "checker/check.h"

namespace {

// Immediate statements, then a task and a sub that use every downloadable command and block.
// ResumeTask is left out: no place in a program accepts it.
const std::vector<std::string> Unit = {
    "On(Motor_A)", "Off(Motor_B)", "Float(Motor_C)", "SetFwd(Motor_a+Motor_c)",
    "SetRwd(output_b)", "AlterDir(Motor_a+Motor_B+Motor_C)", "SetPower(Motor_A, CON, 7)",
    "SetEvent(VAR, 0, 100)", "ClearEvent(VAR, 0)", "Poll(TIMER, timer_2)", "SetVar(v_17, CON, -5)",
    "SumVar(1, VAR, 2)", "SubVar(1, CON, 3)", "DivVar(2, CON, $10)", "MulVar(3, VAR, v_4)",
    "SgnVar(4, CON, 1)", "AbsVar(5, VAR, 4)", "AndVar(6, CON, 255)", "OrVar(7, CON, 128)",
    "DatalogNext(SENVAL, sensor_2)", "SelectDisplay(CON, 6)", "DeleteTask(Task_3)", "StartTask(Main)",
    "StopTask(Task_1)", "DeleteSub(3)", "SetSensorType(sensor_1, light_type)",
    "ClearSensorValue(sensor_3)", "SetSensorMode(sensor_1, percent_mode, 0)", "PlayTone(440, 50)",
    "PlaySystemSound(beep_sound)", "ClearTimer(timer_4)", "PBPowerDownTime(10)", "SelectPrgm(Slot_2)",
    "SetWatch(12, 30)", "SetDatalog(1)", "UploadDatalog(0, 50)", "PBTxPower(long_range)",
    "SetRetransmitRetries(3, 5)", "DeleteAllTasks()", "DeleteAllSubs()", "StopAllTasks()",
    "BeginOfTask(Main)", "  Loop(CON, forever)", "    While(VAR, 1, LT, CON, 100)",
    "      If(SENVAL, 0, EQ, CON, 1)", "        SendPBMessage(CON, 12)", "      Else()",
    "        Gosub(2)", "      Endif()", "      Wait(RAN, 50)", "    Endwhile()", "  Endloop()",
    "Endoftask()", "BeginOfSub(2)", "  PlayTone(880, 20)", "EndofSub()",
};

std::string UserStrings() {
  std::string text;
  for (int i = 0; i < 201; ++i) text += "#define(v_" + std::to_string(i) + "," + std::to_string(i) + ")\r\n";
  return text;
}

// `statements` statements, each line followed by a comment of about `commentBytes` in all.
std::string Program(int statements, size_t commentBytes) {
  const std::string comment = "{" + std::string(commentBytes / statements, '.') + "}";
  std::string text;
  int count = 0;
  for (; count + static_cast<int>(Unit.size()) <= statements; count += Unit.size())
    for (const std::string& line : Unit) text += line + comment + "\r\n";
  for (; count < statements; ++count) text += "On(Motor_A)" + comment + "\r\n";
  return text;
}

void CheckProgram(benchmark::State& state, int statements, size_t commentBytes) {
  const TLines memo1 = SplitLines(Program(statements, commentBytes));
  const TLines memo2 = SplitLines(UserStrings());
  TCheckerSession session;
  for (auto _ : state) benchmark::DoNotOptimize(RunCheck(session, memo1, memo2));
  if (!RunCheck(session, memo1, memo2).Checked) state.SkipWithError("the program does not pass");
  size_t bytes = 0;
  for (const std::string& line : memo1) bytes += line.size() + 2;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["statements"] = session.Program.CommandCount;
}

void BM_Check150(benchmark::State& state) { CheckProgram(state, 150, 150 * 16); }
void BM_Check1500(benchmark::State& state) { CheckProgram(state, 1500, 1500 * 16); }
void BM_Check1500WithAMegabyteOfComments(benchmark::State& state) { CheckProgram(state, 1500, 1 << 20); }

BENCHMARK(BM_Check150)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Check1500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Check1500WithAMegabyteOfComments)->Unit(benchmark::kMicrosecond);

}  // namespace
