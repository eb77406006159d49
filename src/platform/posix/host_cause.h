#pragma once

#include <cerrno>

#include "base/run_error.h"

namespace taviko {

// The cause of an errno value where it tells more than a kind of error:
// a server out of reach, an input/output error, a stale handle, a file in
// use; kNone for every other value.
inline HostCause CauseOfErrno(int error) {
  switch (error) {
    case ENOTCONN:
    case ECONNABORTED:
    case ECONNRESET:
    case ECONNREFUSED:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
      return HostCause::kNotConnected;
    case EIO:
    case EREMOTEIO:
      return HostCause::kIoError;
    case ESTALE:
      return HostCause::kStale;
    case EBUSY:
    case ETXTBSY:
      return HostCause::kBusy;
    default:
      return HostCause::kNone;
  }
}

}  // namespace taviko
