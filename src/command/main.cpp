#include <cstdio>

// Placeholder until the command interpreter lands.
int main() {
  std::fputs("Bad command or file name\r\n", stdout);
  return 1;
}
