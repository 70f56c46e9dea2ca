#include "brick/brick_sounds.h"

#include <canberra.h>

#include <QFile>
#include <QtEndian>
#include <cmath>
#include <vector>

#include "base/quiet_sound.h"

namespace {

constexpr int kRate = 22050;           // samples a second
constexpr double kLoudness = 0.3;      // of full scale

// The system sounds as sequences of tones (start and end frequency in Hz, milliseconds).
struct TSweep {
  double From;
  double To;
  int Ms;
};
const std::vector<TSweep> SystemSounds[] = {
    {{1200, 1200, 15}},                                                  // 0 click
    {{880, 880, 100}},                                                   // 1 beep
    {{1400, 400, 300}},                                                  // 2 sweep down
    {{400, 1400, 300}},                                                  // 3 sweep up
    {{110, 110, 400}},                                                   // 4 error
    {{400, 1800, 120}},                                                  // 5 fast sweep up
};
const char* const SystemNames[] = {"click", "beep", "sweep down", "sweep up", "error", "fast sweep up"};

std::vector<int16_t> Samples(const std::vector<TSweep>& sweeps) {
  std::vector<int16_t> samples;
  double phase = 0;
  for (const TSweep& sweep : sweeps) {
    const int count = kRate * sweep.Ms / 1000;
    for (int i = 0; i < count; ++i) {
      const double frequency = sweep.From + (sweep.To - sweep.From) * i / std::max(1, count);
      phase += 2 * M_PI * frequency / kRate;
      samples.push_back(static_cast<int16_t>(32767 * kLoudness * (std::sin(phase) > 0 ? 1 : -1)));
    }
  }
  return samples;
}

void PutLittle(QByteArray& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A mono 16-bit wave file.
QByteArray Wave(const std::vector<int16_t>& samples) {
  const auto data = static_cast<uint32_t>(samples.size() * 2);
  QByteArray out("RIFF");
  PutLittle(out, 36 + data, 4);
  out.append("WAVEfmt ");
  for (uint32_t field : {16u, 1u | (1u << 16), uint32_t{kRate}, uint32_t{kRate} * 2, 2u | (16u << 16)})
    PutLittle(out, field, 4);
  out.append("data");
  PutLittle(out, data, 4);
  for (int16_t sample : samples) PutLittle(out, static_cast<uint16_t>(sample), 2);
  return out;
}

}  // namespace

TBrickSounds::TBrickSounds() {
  QuietSoundLibrary();
  if (ca_context_create(&Context) != CA_SUCCESS) {
    Context = nullptr;
    return;
  }
  ca_context_change_props(Context, CA_PROP_APPLICATION_NAME, "Kelvaro simulated brick", CA_PROP_APPLICATION_ID,
                          "kelvaro-brick", nullptr);
}

TBrickSounds::~TBrickSounds() {
  if (Context) ca_context_destroy(Context);
}

QString TBrickSounds::Line(const TSimSound& sound) {
  if (sound.System >= 0 && sound.System < 6) return QStringLiteral("Sound: %1").arg(SystemNames[sound.System]);
  return QStringLiteral("Tone: %1 Hz for %2 s").arg(sound.Frequency).arg(sound.Duration / 100.0, 0, 'f', 2);
}

QString TBrickSounds::FileFor(const TSimSound& sound) {
  const bool system = sound.System >= 0 && sound.System < 6;
  const QString name = system ? QStringLiteral("system-%1.wav").arg(sound.System)
                              : QStringLiteral("tone-%1-%2.wav").arg(sound.Frequency).arg(sound.Duration);
  const QString path = Folder.filePath(name);
  if (QFile::exists(path)) return path;
  const std::vector<TSweep> tone{{double(sound.Frequency), double(sound.Frequency), sound.Duration * 10}};
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write(Wave(Samples(system ? SystemSounds[sound.System] : tone)));
  return path;
}

QString TBrickSounds::Play(const TSimSound& sound) {
  const QString line = Line(sound);
  if (!Context || !Folder.isValid()) return line;
  const QString file = FileFor(sound);
  if (!file.isEmpty())
    ca_context_play(Context, ++Played, CA_PROP_MEDIA_FILENAME, file.toLocal8Bit().constData(), CA_PROP_MEDIA_ROLE,
                    "event", nullptr);
  return line;
}
