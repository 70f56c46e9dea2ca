#include "brick/brick_face.h"

TBrickFace LookAt(TSimRcx& rcx, size_t& soundsSeen) {
  TBrickFace face;
  face.PoweredOn = rcx.PoweredOn;
  face.Display = rcx.DisplayText();
  face.Program = rcx.Program;
  face.Running = rcx.AnyTaskRunning();
  face.Outputs = rcx.Outputs;
  for (int i = 0; i < TSimRcx::kSensors; ++i) {
    face.SensorTypes[i] = rcx.Sensors[i].Type;
    face.SensorValues[i] = rcx.Value(9, i);
    face.SensorRaws[i] = rcx.Sensors[i].Raw;
  }
  face.Variables = rcx.Variables;
  for (int task = 0; task < TSimRcx::kTasks; ++task)
    if (rcx.TaskRunning(task)) face.Tasks.push_back(task);
  face.Datalog = rcx.Datalog();
  face.Message = rcx.Message;
  if (soundsSeen > rcx.Sounds.size()) soundsSeen = rcx.Sounds.size();
  face.NewSounds.assign(rcx.Sounds.begin() + static_cast<long>(soundsSeen), rcx.Sounds.end());
  soundsSeen = rcx.Sounds.size();
  face.Clock = rcx.Now();
  return face;
}
