// A stand-in child for the launcher tests: writes its command tail, a line
// end and the value of TAVIKO_RECORD_EXTRA to the file that TAVIKO_RECORD
// names.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/environment.h"

int main(int argc, char** argv) {
  const char* record = std::getenv("TAVIKO_RECORD");
  if (record == nullptr) return 2;
  std::FILE* file = std::fopen(record, "wb");
  if (file == nullptr) return 3;
  std::string tail = taviko::CommandTail(argc, argv);
  const char* extra = std::getenv("TAVIKO_RECORD_EXTRA");
  std::fprintf(file, "%s\n%s", tail.c_str(), extra != nullptr ? extra : "(none)");
  std::fclose(file);
  return 0;
}
