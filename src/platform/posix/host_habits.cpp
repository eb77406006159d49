/*
 * Supplies the sed command that appends a carriage return to lines.
 */
#include "platform/host_habits.h"

namespace taviko {

HostHabits ThisHostHabits() {
  HostHabits habits;
  habits.line_end_fix = "sed -i 's/$/\\r/' NAME";
  return habits;
}

}  // namespace taviko
