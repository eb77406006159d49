#pragma once

#include <array>
#include <string>

namespace taviko {

inline constexpr int kSlotCount = 5;

// One of the five rotated files. Every text starts empty.
struct RotationSlot {
  // From the configuration file.
  std::string extension;
  float available_count = 0.0f;
  // From the random pick.
  float chosen_number = 0.0f;
  std::string number_text;
  std::string source_name;
  // From the file rotation; empty for a slot that is not in use.
  std::string target_name;
  std::string copy_command_line;
  // Set by the deletion when a live file could not be moved aside: the
  // slot is given up, nothing of it is copied.
  bool given_up = false;
  // Set by the copy when the interpreter ended with status 0.
  bool copy_ended_well = false;
};

// Everything one run works from. Lives for the whole run.
struct RunConfig {
  std::string config_name;  // as chosen, before any file name rule
  std::string reserved_text;
  float reserved_number = 0.0f;
  std::string base_path;
  std::array<RotationSlot, kSlotCount> slots;  // slots[0] is slot 1
};

}  // namespace taviko
