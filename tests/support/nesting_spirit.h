#pragma once
// A brick control around another that counts how calls nest: a call that starts while another is
// under way (from a handler run during that call's wait, or from the brick's own event) counts in
// Nested. The window's wait hook, installed on this control, is the one the inner control calls.

#include <functional>
#include <memory>
#include <optional>

#include "base/on_exit.h"
#include "link/spirit.h"

class TNestingSpirit : public TSpirit {
 public:
  explicit TNestingSpirit(std::unique_ptr<TSpirit> inner) : Inner(std::move(inner)) {
    Inner->WhileWaiting = [this] {
      if (WhileWaiting) WhileWaiting();
    };
    connect(Inner.get(), &TSpirit::OnDownloadDone, this, &TSpirit::OnDownloadDone);
  }

  int Depth = 0;   // calls under way
  int Nested = 0;  // calls that started while another was under way
  int Calls = 0;   // calls in all

  int16_t ComPortNo() const override { return Inner->ComPortNo(); }
  QString PortDiagnostic() const override { return Inner->PortDiagnostic(); }
  void BeginUserAction() override { Inner->BeginUserAction(); }

 private:
  // Every operation is counted on its way to the inner control.
  template <class F>
  auto Counted(F&& call) {
    if (Depth > 0) ++Nested;
    ++Depth;
    ++Calls;
    TOnExit leave([this] { --Depth; });
    return call();
  }

 protected:
  // Let through here to be counted; the inner control refuses what it cannot take.
  bool TakesNestedCalls() const override { return true; }

  TSpiritAnswer Carry(const TSpiritCall& call) override {
    return Counted([&] { return Inner->Perform(call); });
  }
  std::optional<TRcxVersions> Versions() override {
    return Counted([&] { return Inner->ReadVersions(); });
  }
  TFirmwareOutcome Firmware(const TFirmwareImage& image, const TFirmwareCallbacks& callbacks) override {
    return Counted([&] { return Inner->DownloadFirmware(image, callbacks); });
  }
  // An account kept here, asking nothing of the brick: not counted as a call.
  std::optional<TLoopCounters> KeptLoops() override { return Inner->LoopsOnBrick(); }

 private:
  std::unique_ptr<TSpirit> Inner;
};
