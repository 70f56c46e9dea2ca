#include "brick/brick_face.h"

TBrickFace LookAt(TSimRcx& rcx, size_t& soundsSeen) {
  TBrickFace face;
  face.PoweredOn = rcx.PoweredOn;
  face.Display = rcx.DisplayText();
  face.Shown = rcx.Display;
  face.Program = rcx.Program;
  face.Running = rcx.AnyTaskRunning();
  face.Outputs = rcx.Outputs;
  for (int i = 0; i < TSimRcx::kSensors; ++i) {
    face.SensorTypes[i] = rcx.Sensors[i].Type;
    face.SensorValues[i] = rcx.Value(9, i);
    face.SensorRaws[i] = rcx.Sensors[i].Raw;
    face.SensorBooleans[i] = rcx.Value(13, i) != 0;
  }
  face.Variables = rcx.Variables;
  for (int task = 0; task < TSimRcx::kTasks; ++task)
    if (rcx.TaskRunning(task)) face.Tasks.push_back(task);
  face.Datalog = rcx.Datalog();
  face.Message = rcx.Message;
  if (soundsSeen > rcx.Sounds.size()) soundsSeen = rcx.Sounds.size();
  // A sound never heard (dropped, or silenced by On-Off before its turn) holds back none after it.
  for (; soundsSeen < rcx.Sounds.size(); ++soundsSeen) {
    const TSimSound& sound = rcx.Sounds[soundsSeen];
    if (sound.Heard && sound.At > rcx.Now()) break;
    if (sound.Heard) face.NewSounds.push_back(sound);
  }
  face.Clock = rcx.Now();
  return face;
}

bool PictureDiffers(const TBrickFace& a, const TBrickFace& b) {
  return a.PoweredOn != b.PoweredOn || a.Display != b.Display || a.Shown != b.Shown || a.Program != b.Program ||
         a.Running != b.Running || a.Outputs != b.Outputs || a.SensorTypes != b.SensorTypes ||
         a.SensorValues != b.SensorValues;
}
