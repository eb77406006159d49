#include "rotation/copy_variants.h"

#include "base/text.h"
#include "rotation/delete_live_files.h"

namespace taviko {

void CopyChosenVariants(RunConfig& config, TextScreen& screen, CommandInterpreter& interpreter,
                        StepRunner& steps) {
  for (int k = 1; k <= kSlotCount; ++k) {
    RotationSlot& slot = config.slots[static_cast<std::size_t>(k - 1)];
    bool in_use = false;
    steps.RunStep([&] { in_use = IsSlotInUse(slot.extension); });
    if (!in_use) continue;
    steps.RunStep([&] {
      slot.copy_command_line = JoinText({"COPY ", slot.source_name, " ", slot.target_name});
    });
    steps.RunStep([&] { screen.Locate(kCopyRowBase + k, 1); });
    // A line that could not be built stays empty; the interpreter refuses
    // it, so an unattended run never waits for the keyboard.
    steps.RunStep([&] { interpreter.Run(slot.copy_command_line); });
    steps.RunStep([&] { screen.Locate(kCopyRowBase + k, kCopyMessageColumn); });
    steps.RunStep([&] {
      screen.WriteText("(");
      screen.WriteText(slot.source_name);
      screen.WriteText(" copied to ");
      screen.WriteText(slot.target_name);
      screen.WriteText(")");
      screen.EndLine();
    });
  }
}

}  // namespace taviko
