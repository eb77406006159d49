#pragma once

#include <string>
#include <vector>

#include "check/config_trace.h"

namespace taviko {

// Hints for a UTF-8 byte order mark at the start, and for records that
// have shifted: a blank where a comma belongs
// ("record 4 holds 'ANS 3': a blank is no separator; write ANS,3"), a
// comment line (the configuration has none), and the first extension that
// holds a number or count that holds a word. One line each, in record
// order; none for a configuration whose records look as they should.
std::vector<std::string> RecordHints(const ConfigTrace& trace);

}  // namespace taviko
