/*
 * Fills in slash help, slash switches and CR LF line ends.
 */
#include "platform/host_habits.h"

namespace taviko {

HostHabits ThisHostHabits() {
  HostHabits habits;
  habits.slash_help = true;
  habits.slash_is_switch = true;
  habits.line_end = "\r\n";
  return habits;
}

}  // namespace taviko
