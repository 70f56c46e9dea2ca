#include "sim/sim_rcx.h"

#include <algorithm>
#include <limits>

#include "sim/sim_sensors.h"

using namespace std::chrono_literals;

namespace {

enum TSource { kVar = 0, kTimer = 1, kCon = 2, kMotorState = 3, kRandom = 4, kProgramSlot = 8,
               kSensorValue = 9, kSensorType = 10, kSensorMode = 11, kSensorRaw = 12, kBool = 13,
               kWatch = 14, kMessage = 15 };

constexpr uint8_t kOn = 0x80, kOff = 0x40, kReverse = 0x08, kPowerBits = 0x07;
constexpr uint8_t kFirmwareKey[] = {0x01, 0x03, 0x05, 0x07, 0x0B};
constexpr uint16_t kMemoryBase = 0x8000;  // where the memory map starts counting

// Default mode byte for each sensor type: raw, boolean, Celsius, percent, angle.
constexpr uint8_t DefaultMode[] = {0x00, 0x20, 0xA0, 0x80, 0xE0};

uint16_t U16(const TBytes& body, size_t at) { return static_cast<uint16_t>(body[at] | body[at + 1] << 8); }
int16_t I16(const TBytes& body, size_t at) { return static_cast<int16_t>(U16(body, at)); }
void PutLittle(TBytes& out, uint16_t value) { out.push_back(value & 0xFF); out.push_back(value >> 8); }
void PutBig(TBytes& out, uint16_t value) { out.push_back(value >> 8); out.push_back(value & 0xFF); }
int16_t Wrap(int value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }

}  // namespace

TSimRcx::TSimRcx() {
  Outputs.fill(kPowerBits);  // floating, forward, full power
  for (int sensor = 0; sensor < kSensors; ++sensor) ClearSensor(sensor);  // raw mode: the value is the raw value
}

std::optional<TBytes> TSimRcx::Execute(const TBytes& body) {
  if (body.empty() || !PoweredOn) return std::nullopt;
  const uint8_t op = body[0];
  const std::optional<int> count = RcxFrame::RequestArgumentCount(op, body.data() + 1, body.size() - 1);
  if (!count || *count < 0 || body.size() < static_cast<size_t>(1 + *count)) return std::nullopt;
  if (!FirmwareInstalled) return DoRom(body);
  switch (RcxFrame::PlainOpcode(op)) {
    case 0x14: case 0x24: case 0x34: case 0x44: case 0x54: case 0x64: case 0x74: case 0x84: case 0x94:
      return DoArithmetic(body);
    case 0x21: case 0xE1: case 0x13: case 0x51: case 0x23: case 0x33:
      return DoOutputs(body);
    case 0x61: case 0x71: case 0x81: case 0xC1: case 0x40: case 0x70: case 0x50: case 0x91:
      return DoTasks(body);
    case 0x32: case 0x42: case 0xD1: case 0xA1:
      return DoSensors(body);
    case 0x52: case 0x62: case 0xA4:
      return DoDatalog(body);
    case 0x25: case 0x35: case 0x45:
      return DoDownload(body);
    case 0x31: case 0xB1: case 0x22:
      return DoSettings(body);
    default:
      return DoQueries(body);
  }
}

int16_t TSimRcx::Value(int source, int argument) {
  const bool sensor = argument >= 0 && argument < kSensors;
  switch (source) {
    case kVar: return argument >= 0 && argument < kVariables ? Variables[argument] : 0;
    case kTimer:
      return argument >= 0 && argument < kTimers
                 ? Wrap(static_cast<int>((MachineTime() - TimerStart[argument]) / 100ms))
                 : 0;
    case kCon: return Wrap(argument);
    case kMotorState: return argument >= 0 && argument < kOutputs ? Outputs[argument] : 0;
    case kRandom:
      RandomState = RandomState * 1103515245u + 12345u;
      return argument > 0 ? Wrap((RandomState >> 16) % (argument + 1)) : 0;
    case kProgramSlot: return Wrap(Program);
    case kSensorValue:
      if (sensor) ReadSensor(argument);
      return sensor ? Sensors[argument].Value : 0;
    case kSensorType: return sensor ? Sensors[argument].Type : 0;
    case kSensorMode: return sensor ? Sensors[argument].Mode : 0;
    case kSensorRaw:
      if (sensor) ReadSensor(argument);
      return sensor ? Sensors[argument].Raw : 0;
    case kBool:
      if (sensor) ReadSensor(argument);
      return sensor && Sensors[argument].Boolean ? 1 : 0;
    case kWatch: return Wrap((WatchMinutes + static_cast<int>((MachineTime() - WatchSetAt) / 1min)) % (24 * 60));
    case kMessage: return Message;
    default: return 0;
  }
}

std::optional<TBytes> TSimRcx::DoArithmetic(const TBytes& body) {
  const int v = body[1];
  if (v >= kVariables) return TBytes{};
  const int operand = Value(body[2], I16(body, 3));
  int16_t& var = Variables[v];
  switch (RcxFrame::PlainOpcode(body[0])) {
    case 0x14: var = Wrap(operand); break;
    case 0x24: var = Wrap(var + operand); break;
    case 0x34: var = Wrap(var - operand); break;
    case 0x44: if (operand != 0) var = Wrap(var / operand); break;
    case 0x54: var = Wrap(var * operand); break;
    case 0x64: var = Wrap((operand > 0) - (operand < 0)); break;
    case 0x74: var = Wrap(std::min(operand < 0 ? -operand : operand, int{std::numeric_limits<int16_t>::max()})); break;
    case 0x84: var = Wrap(var & operand); break;
    default: var = Wrap(var | operand); break;
  }
  return TBytes{};
}

void TSimRcx::SetOutputs(uint8_t mask, uint8_t set, uint8_t clear, bool flipDirection) {
  for (int out = 0; out < kOutputs; ++out) {
    if (!(mask & (1 << out))) continue;
    uint8_t state = static_cast<uint8_t>((Outputs[out] & ~clear) | set);
    if (flipDirection) state ^= kReverse;
    if (state == Outputs[out]) continue;
    Outputs[out] = state;
    OutputLog.push_back({Clock, out, state});
    if (OnOutputChange) OnOutputChange(OutputLog.back());
  }
}

std::optional<TBytes> TSimRcx::DoOutputs(const TBytes& body) {
  const uint8_t code = body[1];
  const uint8_t mask = code & 0x07;
  switch (RcxFrame::PlainOpcode(body[0])) {
    case 0x21:
      if (code & kOn) SetOutputs(mask, kOn, kOff);
      else if (code & kOff) SetOutputs(mask, kOff, kOn);
      else SetOutputs(mask, 0, kOn | kOff);
      break;
    case 0xE1:
      if (code & kOff) SetOutputs(mask, 0, 0, true);
      else if (code & kOn) SetOutputs(mask, 0, kReverse);
      else SetOutputs(mask, kReverse, 0);
      break;
    case 0x13: {
      const int source = body[2];
      const int power = Value(source, body[3]);
      if ((source == kVar || source == kCon || source == kRandom) && power >= 0 && power <= 7)
        SetOutputs(mask, static_cast<uint8_t>(power), kPowerBits);
      break;
    }
    case 0x51:
      if (body[1] <= 5) QueueSound(body[1], 0, 0);
      break;
    case 0x23:
      QueueSound(-1, U16(body, 1), body[3]);
      break;
    default:  // 33 select display
      if (body[1] == kVar || body[1] == kCon) {
        const int16_t shown = Value(body[1], I16(body, 2));
        if (shown >= 0 && shown <= 6) Display = shown;
      }
      break;
  }
  return TBytes{};
}

std::optional<TBytes> TSimRcx::DoTasks(const TBytes& body) {
  const int n = body.size() > 1 ? body[1] : 0;
  TSlot& slot = Slots[Program];
  switch (RcxFrame::PlainOpcode(body[0])) {
    case 0x61:
      if (n < kTasks) {
        if (Runs[n].Running) StopAllTasks();
        slot.Tasks[n].reset();
      }
      break;
    case 0x71: StartTask(n); break;
    case 0x81: StopTask(n); break;
    case 0xC1: if (n < kSubs) slot.Subs[n].reset(); break;
    case 0x40: StopAllTasks(); slot.Tasks.fill(std::nullopt); break;
    case 0x70: slot.Subs.fill(std::nullopt); break;
    case 0x50: StopAllTasks(); break;
    default:  // 91 select program
      StopAllTasks();
      if (n < kSlots) Program = n;
      break;
  }
  return TBytes{};
}

namespace {

TSensorReading ReadingOf(const TSimSensor& sensor) { return {sensor.Raw, sensor.Boolean, sensor.Count}; }

void Keep(TSimSensor& sensor, const TSensorReading& reading) {
  sensor.Raw = reading.Raw;
  sensor.Boolean = reading.Boolean;
  sensor.Count = reading.Count;
  sensor.Value = SensorRules::Value(reading, sensor.Type, sensor.Mode);
}

}  // namespace

void TSimRcx::ClearSensor(int sensor) {
  TSensorReading reading = ReadingOf(Sensors[sensor]);
  reading.Count = 0;
  Keep(Sensors[sensor], reading);
}

void TSimRcx::SetSensorRaw(int sensor, uint16_t raw) {
  if (sensor < 0 || sensor >= kSensors) return;
  TSensorReading reading = ReadingOf(Sensors[sensor]);
  SensorRules::TakeRaw(reading, Sensors[sensor].Mode, raw);
  Keep(Sensors[sensor], reading);
}

void TSimRcx::TurnSensor(int sensor, int steps) {
  if (sensor < 0 || sensor >= kSensors) return;
  TSensorReading reading = ReadingOf(Sensors[sensor]);
  SensorRules::Turn(reading, steps);
  Keep(Sensors[sensor], reading);
}

// A raw script is sampled in the background, as the brick reads its inputs; a read sees the last sample.
void TSimRcx::ReadSensor(int sensor) {
  TSimSensor& s = Sensors[sensor];
  if (s.Script) s.Value = s.Script(Clock);
}

std::optional<TBytes> TSimRcx::DoSensors(const TBytes& body) {
  const int n = body[1];
  switch (RcxFrame::PlainOpcode(body[0])) {
    case 0x32:
      if (n < kSensors && body[2] <= 4) {
        Sensors[n].Type = body[2];
        Sensors[n].Mode = DefaultMode[body[2]];
        ClearSensor(n);
      }
      break;
    case 0x42:
      if (n < kSensors) {
        Sensors[n].Mode = body[2];
        ClearSensor(n);
      }
      break;
    case 0xD1: if (n < kSensors) ClearSensor(n); break;
    default: if (n < kTimers) TimerStart[n] = MachineTime(); break;  // A1 clear timer
  }
  return TBytes{};
}

std::optional<TBytes> TSimRcx::DoDatalog(const TBytes& body) {
  switch (RcxFrame::PlainOpcode(body[0])) {
    case 0x52: {
      const int16_t size = I16(body, 1);
      const size_t others = MemoryUsed() - (DatalogCapacity ? (DatalogCapacity + 1) * 3 : 0);
      if (size < 0 || others + (size ? (size + 1) * 3 : 0) > MemoryLimit) return TBytes{kNoMemory};
      DatalogCapacity = static_cast<size_t>(size);
      Log.clear();
      return TBytes{kOk};
    }
    case 0x62: {
      const int source = body[1], n = body[2];
      if (Log.size() >= DatalogCapacity) return TBytes{kNoMemory};
      uint8_t type;
      if (source == kVar && n < kVariables) type = static_cast<uint8_t>(n);
      else if (source == kTimer && n < kTimers) type = static_cast<uint8_t>(0x20 + n);
      else if (source == kSensorValue && n < kSensors) type = static_cast<uint8_t>(0x40 + n);
      else if (source == kWatch) type = 0x80;
      else return TBytes{kOk};
      Log.push_back({type, Value(source, n)});
      return TBytes{kOk};
    }
    default: {  // A4 upload
      // Entry 0, the size entry, is there also without a datalog: it then counts itself alone.
      const size_t from = U16(body, 1), count = U16(body, 3);
      const size_t entries = Log.size() + 1;
      TBytes out;
      if (from + count > entries) return out;
      for (size_t i = from; i < from + count; ++i) {
        const TSimDatalogEntry entry = i == 0 ? TSimDatalogEntry{0xFF, Wrap(static_cast<int>(entries))} : Log[i - 1];
        out.push_back(entry.Type);
        PutLittle(out, static_cast<uint16_t>(entry.Value));
      }
      return out;
    }
  }
}

std::optional<TBytes> TSimRcx::DoDownload(const TBytes& body) {
  const uint8_t plain = RcxFrame::PlainOpcode(body[0]);
  if (plain == 0x45) return TransferBlock(body);
  return TBytes{StartDownload(plain == 0x35, U16(body, 2), U16(body, 4))};
}

uint8_t TSimRcx::StartDownload(bool isSub, int number, size_t length) {
  Loading.Active = false;
  if (number >= (isSub ? kSubs : kTasks)) return kBadIndex;
  if (RefuseDownloads) return kNoMemory;
  const std::optional<TBytes>& old = isSub ? Slots[Program].Subs[number] : Slots[Program].Tasks[number];
  const size_t needed = length + (isSub ? 1 : 0);  // a sub takes the return the firmware appends
  if (MemoryUsed() - (old ? old->size() : 0) + needed > MemoryLimit) return kNoMemory;
  Loading = {true, isSub, number, length, 1, {}};
  return kOk;
}

std::optional<TBytes> TSimRcx::TransferBlock(const TBytes& body) {
  if (!Loading.Active) return TBytes{kNoDownload};
  const uint16_t block = U16(body, 1);
  const size_t size = U16(body, 3);
  if (block != 0 && block != Loading.NextBlock) return std::nullopt;  // out of order: silence
  const uint8_t* data = body.data() + 5;
  if (block != 0 && RcxFrame::Checksum(data, size) != body[5 + size]) return TBytes{kBlockChecksum};
  Loading.Code.insert(Loading.Code.end(), data, data + size);
  if (block == 0) StoreDownload();
  else ++Loading.NextBlock;
  return TBytes{kOk};
}

void TSimRcx::StoreDownload() {
  Loading.Active = false;
  if (Loading.Code.size() != Loading.Length) ++DownloadLengthMismatches;
  Loading.Code.resize(Loading.Length);  // the brick takes the announced length, garbage or not
  if (Loading.IsSub) {
    Loading.Code.push_back(0xF6);  // the firmware's own return
    Slots[Program].Subs[Loading.Number] = std::move(Loading.Code);
  } else {
    StopTask(Loading.Number);
    Slots[Program].Tasks[Loading.Number] = std::move(Loading.Code);
  }
  Loading.Code.clear();
}

std::optional<TBytes> TSimRcx::DoSettings(const TBytes& body) {
  switch (RcxFrame::PlainOpcode(body[0])) {
    case 0x31: if (body[1] <= 1) TransmitRange = body[1]; break;
    case 0xB1: PowerDownMinutes = body[1]; break;
    default:  // 22 set watch
      if (body[1] < 24 && body[2] < 60) {
        WatchMinutes = body[1] * 60 + body[2];
        WatchSetAt = MachineTime();
      }
      break;
  }
  return TBytes{};
}

std::optional<TBytes> TSimRcx::DoQueries(const TBytes& body) {
  TBytes out;
  switch (RcxFrame::PlainOpcode(body[0])) {
    case 0x10: return out;
    case 0x30: PutLittle(out, BatteryMillivolts); return out;
    case 0x12: PutLittle(out, static_cast<uint16_t>(Value(body[1], body[2]))); return out;
    case 0x15:
      if (!std::equal(std::begin(kFirmwareKey), std::end(kFirmwareKey), body.begin() + 1)) return std::nullopt;
      for (int part : {3, 1, FirmwareInstalled ? int{FirmwareMajor} : 0, FirmwareInstalled ? int{FirmwareMinor} : 0})
        PutBig(out, static_cast<uint16_t>(part));
      return out;
    case 0x65:  // delete firmware: the ROM takes over
      if (!std::equal(std::begin(kFirmwareKey), std::end(kFirmwareKey), body.begin() + 1)) return std::nullopt;
      RemoveFirmware();
      return out;
    case 0x20: return MemoryMap();
    case 0xF7: Message = body[1]; return std::nullopt;  // a message gets no reply
    default: return std::nullopt;                       // program-only codes: nothing to answer
  }
}

TBytes TSimRcx::MemoryMap() const {
  TBytes out;
  std::vector<uint16_t> subs, tasks;
  uint16_t at = kMemoryBase;
  for (const TSlot& slot : Slots) {
    for (const auto& sub : slot.Subs) { subs.push_back(at); at += sub ? sub->size() : 0; }
    for (const auto& task : slot.Tasks) { tasks.push_back(at); at += task ? task->size() : 0; }
  }
  for (uint16_t a : subs) PutBig(out, a);
  for (uint16_t a : tasks) PutBig(out, a);
  PutBig(out, at);
  PutBig(out, static_cast<uint16_t>(at + 3 * (DatalogCapacity ? Log.size() + 1 : 0)));
  PutBig(out, static_cast<uint16_t>(at + 3 * (DatalogCapacity ? DatalogCapacity + 1 : 0)));
  PutBig(out, static_cast<uint16_t>(kMemoryBase + MemoryLimit - 1));
  return out;
}

size_t TSimRcx::MemoryUsed() const {
  size_t used = DatalogCapacity ? (DatalogCapacity + 1) * 3 : 0;
  for (const TSlot& slot : Slots) {
    for (const auto& sub : slot.Subs) used += sub ? sub->size() : 0;
    for (const auto& task : slot.Tasks) used += task ? task->size() : 0;
  }
  return used;
}

int TSimRcx::TimesTurnedOn(int output) const {
  int count = 0;
  bool on = false;  // outputs start floating
  for (const TSimOutputEvent& e : OutputLog) {
    if (e.Output != output) continue;
    const bool nowOn = e.State & kOn;
    if (nowOn && !on) ++count;
    on = nowOn;
  }
  return count;
}
