#pragma once
// The brick's sounds heard through the desktop: each system sound and tone is made as a short
// sound file and played through the desktop's sound events, where there is a sound output (and
// silently skipped where there is none). Every sound also has a line of text for the window.

#include <QString>
#include <QTemporaryDir>

#include "sim/sim_rcx.h"

struct ca_context;

class TBrickSounds {
 public:
  TBrickSounds();
  ~TBrickSounds();
  TBrickSounds(const TBrickSounds&) = delete;
  TBrickSounds& operator=(const TBrickSounds&) = delete;

  // Plays it where the desktop can; the line that tells of it either way.
  QString Play(const TSimSound& sound);
  // The line alone: "Sound: beep" or "Tone: 440 Hz for 0.50 s".
  static QString Line(const TSimSound& sound);

 private:
  QString FileFor(const TSimSound& sound);

  ca_context* Context = nullptr;  // none where the desktop has no sound events
  QTemporaryDir Folder;           // the sound files of this run
  int Played = 0;                 // an id a sound, so that a later one does not cut it short
};
