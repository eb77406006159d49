#include "platform/host_habits.h"

namespace taviko {

HostHabits ThisHostHabits() {
  HostHabits habits;
  habits.slash_help = true;
  habits.slash_is_switch = true;
  // Set-Content ends every line it writes with CR LF.
  habits.line_end_fix = "powershell -c \"(Get-Content 'NAME') | Set-Content 'NAME'\"";
  return habits;
}

}  // namespace taviko
