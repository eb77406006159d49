#pragma once

namespace taviko {

// Whether standard input and standard output are both terminals, so that a
// prompt can be answered by a key.
bool KeyWaitPossible();

// Discards the keys already typed, waits for one key press and discards the
// rest of what that key sent. Returns at once when standard input ends or
// fails. Any key counts, Ctrl+C included.
void DiscardKeysAndWaitForKey();

}  // namespace taviko
