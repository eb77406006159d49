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
    const std::string slot_name = SlotName(k);
    // A step given up is said as who, what and why.
    auto say = [&diagnostics](const std::string& who, std::string_view what) {
      return [&diagnostics, &who, what](ErrorKind kind) {
        diagnostics.Say(JoinParts({who, what, PlainReason(kind)}));
      };
    };
    steps.RunStep(
        [&] {
          slot.copy_command_line = JoinText({"COPY ", slot.source_name, " ", slot.target_name});
        },
        say(live, " not replaced: the copy command line is not built: "));
    steps.RunStep([&] { screen.Locate(kCopyRowBase + k, 1); },
                  say(slot_name, ": the cursor cannot be placed: "));
    // A line that could not be built stays empty; the interpreter refuses
    // it, so an unattended run never waits for the keyboard.
    steps.RunStep(
        [&] {
          // Its live file is still in place: it is said by the deletion.
          if (slot.given_up) return;
          int status = interpreter.Run(slot.copy_command_line);
          slot.copy_ended_well = status == 0;
          if (status != 0)
            diagnostics.Say(JoinParts({live, " not replaced: the interpreter ended with status ",
                                       std::to_string(status), " (", slot.copy_command_line, ")"}));
        },
        [&](ErrorKind) {
          // An empty line has been said above, when it was not built.
          if (slot.copy_command_line.empty()) return;
          diagnostics.Say(JoinParts({live, " not replaced: ", interpreter.FailureReason(), " (",
                                     slot.copy_command_line, ")"}));
        });
    steps.RunStep([&] { screen.Locate(kCopyRowBase + k, kCopyMessageColumn); },
                  say(slot_name, ": the cursor cannot be placed: "));
    steps.RunStep(
        [&] {
          screen.WriteText("(");
          screen.WriteText(slot.source_name);
          screen.WriteText(" copied to ");
          screen.WriteText(slot.target_name);
          screen.WriteText(")");
          screen.EndLine();
        },
        say(slot_name, ": the copy message is not written: "));
  }
}

}  // namespace taviko
