#include "rotation/copy_variants.h"

#include "base/text.h"
#include "rotation/delete_live_files.h"
#include "rotation/failure_notes.h"

namespace taviko {

void CopyChosenVariants(RunConfig& config, TextScreen& screen, CommandInterpreter& interpreter,
                        StepRunner& steps, Diagnostics& diagnostics) {
  for (int k = 1; k <= kSlotCount; ++k) {
    RotationSlot& slot = config.slots[static_cast<std::size_t>(k - 1)];
    bool in_use = false;
    steps.RunStep([&] { in_use = IsSlotInUse(slot.extension); });
    if (!in_use) continue;
    const std::string live = LiveFileLabel(slot, k);
    auto say = [&](const std::string& what) {
      return [&diagnostics, what](ErrorKind kind) { diagnostics.Say(what + PlainReason(kind)); };
    };
    steps.RunStep(
        [&] {
          slot.copy_command_line = JoinText({"COPY ", slot.source_name, " ", slot.target_name});
        },
        say(live + " not replaced: the copy command line is not built: "));
    steps.RunStep([&] { screen.Locate(kCopyRowBase + k, 1); },
                  say(SlotName(k) + ": the cursor cannot be placed: "));
    // A line that could not be built stays empty; the interpreter refuses
    // it, so an unattended run never waits for the keyboard.
    steps.RunStep(
        [&] {
          int status = interpreter.Run(slot.copy_command_line);
          if (status != 0)
            diagnostics.Say(live + " not replaced: the interpreter ended with status " +
                            std::to_string(status) + " (" + slot.copy_command_line + ")");
        },
        [&](ErrorKind) {
          // An empty line has been said above, when it was not built.
          if (slot.copy_command_line.empty()) return;
          diagnostics.Say(live + " not replaced: " + interpreter.FailureReason() + " (" +
                          slot.copy_command_line + ")");
        });
    steps.RunStep([&] { screen.Locate(kCopyRowBase + k, kCopyMessageColumn); },
                  say(SlotName(k) + ": the cursor cannot be placed: "));
    steps.RunStep(
        [&] {
          screen.WriteText("(");
          screen.WriteText(slot.source_name);
          screen.WriteText(" copied to ");
          screen.WriteText(slot.target_name);
          screen.WriteText(")");
          screen.EndLine();
        },
        say(SlotName(k) + ": the copy message is not written: "));
  }
}

}  // namespace taviko
