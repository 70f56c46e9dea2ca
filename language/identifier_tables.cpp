#include "language/identifier_tables.h"

#include <array>
#include <charconv>
#include <unordered_set>

namespace {

using std::string_view_literals::operator""sv;

constexpr std::array Sources{"VAR"sv, "TIMER"sv, "CON"sv, "MOTSTA"sv, "RAN"sv, "TACC"sv, "TACS"sv,
                             "MOTCUR"sv, "PROGRAM"sv, "SENVAL"sv, "SENTYPE"sv, "SENMODE"sv,
                             "SENRAW"sv, "BOOL"sv, "WATCH"sv, "PBMESS"sv};
constexpr std::array SlotNames{"Slot_1"sv, "Slot_2"sv, "Slot_3"sv, "Slot_4"sv, "Slot_5"sv};
constexpr std::array Tasks{"Main"sv, "Task_1"sv, "Task_2"sv, "Task_3"sv, "Task_4"sv,
                           "Task_5"sv, "Task_6"sv, "Task_7"sv, "Task_8"sv, "Task_9"sv};
constexpr std::array Sounds{"click_sound"sv, "beep_sound"sv, "sweep_down_sound"sv,
                            "sweep_up_sound"sv, "error_sound"sv, "sweep_fast_sound"sv};
constexpr std::array Sensors{"sensor_1"sv, "sensor_2"sv, "sensor_3"sv};
constexpr std::array Timers{"timer_1"sv, "timer_2"sv, "timer_3"sv, "timer_4"sv};
constexpr std::array Ranges{"small_range"sv, "long_range"sv};
constexpr std::array SensorTypes{"no_type"sv, "switch_type"sv, "temp_type"sv, "light_type"sv,
                                 "angle_type"sv};
constexpr std::array SensorModes{"raw_mode"sv, "bool_mode"sv, "trans_count_mode"sv,
                                 "period_count_mode"sv, "percent_mode"sv, "celsius_mode"sv,
                                 "fahrenheit_mode"sv, "angle_mode"sv};
constexpr std::array Forever{"forever"sv};
constexpr std::array Operators{"GT"sv, "LT"sv, "EQ"sv, "NE"sv};

// Selections of one, two or three outputs; the value is the selection code the sender uses.
constexpr std::array Motors{
    "Motor_a"sv,                  //  0
    "Motor_b"sv,                  //  1
    "Motor_c"sv,                  //  2
    "Motor_a+Motor_b"sv,          //  3
    "Motor_a+Motor_c"sv,          //  4
    "Motor_b+Motor_c"sv,          //  5
    "Motor_b+Motor_a"sv,          //  6
    "Motor_c+Motor_a"sv,          //  7
    "Motor_c+Motor_b"sv,          //  8
    "Motor_a+Motor_B+Motor_C"sv,  //  9
    "Motor_a+Motor_c+Motor_b"sv,  // 10
    "Motor_b+Motor_a+Motor_c"sv,  // 11
    "Motor_b+Motor_C+Motor_a"sv,  // 12
    "Motor_c+Motor_a+Motor_b"sv,  // 13
    "Motor_C+Motor_b+Motor_a"sv,  // 14
};

// The field holds 23 characters, so the three-output names keep only their first 23, and only
// that stored text matches.
constexpr std::array Outputs{
    "output_a"sv,                 //  0
    "output_b"sv,                 //  1
    "output_c"sv,                 //  2
    "output_a+output_b"sv,        //  3
    "output_a+output_c"sv,        //  4
    "output_b+output_c"sv,        //  5
    "output_b+output_a"sv,        //  6
    "output_c+output_a"sv,        //  7
    "output_c+output_b"sv,        //  8
    "output_a+output_B+outpu"sv,  //  9
    "output_a+output_c+outpu"sv,  // 10
    "output_b+output_a+outpu"sv,  // 11
    "output_b+output_C+outpu"sv,  // 12
    "output_c+output_a+outpu"sv,  // 13
    "output_C+output_b+outpu"sv,  // 14
};

struct TCategoryRow {
  IdentCategory Category;
  int FieldLength;  // longest text the category stores
  std::span<const std::string_view> Entries;
};

constexpr std::array<TCategoryRow, IdentCategoryCount> Categories{{
  // Category        Field  Entries
  {icSources,         7,    Sources},      //  1
  {icSlots,           7,    SlotNames},    //  2
  {icTasks,           7,    Tasks},        //  3
  {icSounds,         16,    Sounds},       //  4
  {icSensors,         8,    Sensors},      //  5
  {icTimers,          7,    Timers},       //  6
  {icRanges,         11,    Ranges},       //  7
  {icSensorTypes,    11,    SensorTypes},  //  8
  {icSensorModes,    17,    SensorModes},  //  9
  {icForever,         7,    Forever},      // 10
  {icOperators,       2,    Operators},    // 11
  {icMotors,         23,    Motors},       // 12
  {icOutputs,        23,    Outputs},      // 13
}};

constexpr bool RowsFitTheirFields() {
  for (int i = 0; i < IdentCategoryCount; ++i) {
    if (Categories[i].Category != i + 1) return false;
    for (std::string_view entry : Categories[i].Entries)
      if (entry.size() > static_cast<size_t>(Categories[i].FieldLength)) return false;
  }
  return true;
}
static_assert(RowsFitTheirFields(), "row i is category i, and every entry fits its field");
static_assert(Motors[9].size() == 23 && Outputs[9].size() == 23);

}  // namespace

std::span<const std::string_view> IdentifierEntries(IdentCategory category) {
  if (category < 1 || category > IdentCategoryCount) return {};
  return Categories[category - 1].Entries;
}

int IdentifierFieldLength(IdentCategory category) {
  if (category < 1 || category > IdentCategoryCount) return 0;
  return Categories[category - 1].FieldLength;
}

int32_t FindBuiltInIdentifier(std::string_view token, IdentCategory category) {
  std::span<const std::string_view> entries = IdentifierEntries(category);
  for (size_t i = 0; i < entries.size(); ++i)
    if (IsSameName(entries[i], token)) return static_cast<int32_t>(i);
  return -1;
}

namespace {

// Value texts are plain decimal; anything else stands as "not found".
int32_t ValueOf(const std::string& text) {
  int32_t value = -1;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc{} && stop == end ? value : -1;
}

}  // namespace

int32_t FindUserString(std::string_view token, const TUserStrings& userStrings) {
  for (const TUserString& entry : userStrings)
    if (IsSameName(entry.Name, token)) return ValueOf(entry.Value);
  return -1;
}

bool IsBuiltInName(std::string_view name) {
  static const std::unordered_set<std::string> folded = [] {
    std::unordered_set<std::string> names;
    for (const TCategoryRow& row : Categories)
      for (std::string_view entry : row.Entries) names.insert(FoldedName(entry));
    return names;
  }();
  return name.size() <= 23 && folded.contains(FoldedName(name));
}

std::string FoldedName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return folded;
}

TUserStringIndex IndexUserStrings(const TUserStrings& userStrings) {
  TUserStringIndex index;
  index.reserve(userStrings.size());
  for (const TUserString& entry : userStrings) index.emplace(FoldedName(entry.Name), ValueOf(entry.Value));
  return index;
}

int32_t FindUserString(std::string_view token, const TUserStringIndex& index) {
  if (index.empty()) return -1;
  auto found = index.find(FoldedName(token));
  return found == index.end() ? -1 : found->second;
}

int32_t FindIdentifier(std::string_view token, IdentCategory category, const TUserStringIndex& index) {
  int32_t position = FindBuiltInIdentifier(token, category);
  return position >= 0 ? position : FindUserString(token, index);
}

int32_t FindIdentifier(std::string_view token, IdentCategory category, const TUserStrings& userStrings) {
  int32_t position = FindBuiltInIdentifier(token, category);
  return position >= 0 ? position : FindUserString(token, userStrings);
}
