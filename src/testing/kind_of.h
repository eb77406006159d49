#pragma once

#include <gtest/gtest.h>

#include "base/run_error.h"

namespace taviko {

// Runs `action` and returns the kind of the RunError it raises. Records a
// test failure (and returns kIllegalFunctionCall) when it raises nothing.
template <typename Action>
ErrorKind KindOf(Action&& action) {
  try {
    action();
  } catch (const RunError& error) {
    return error.kind();
  }
  ADD_FAILURE() << "no error raised";
  return ErrorKind::kIllegalFunctionCall;
}

}  // namespace taviko
