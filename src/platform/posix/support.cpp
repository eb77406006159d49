/*
 * Keeps the registry of steps to run when a fatal signal arrives. Making or destroying a
 * SignalRestore edits the registry with the signals blocked, then UpdateHandlers installs or
 * removes the handler to match. When a signal comes, RunSignalRestores walks the registry, puts
 * the earlier handling back and raises the signal again.
 */
#include "platform/posix/support.h"

#include <cerrno>
#include <cstdlib>

namespace taviko {
namespace {

// The signals a SignalRestore may name.
constexpr int kRestoredSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kSignalCount = sizeof kRestoredSignals / sizeof kRestoredSignals[0];

// A slot is free when `live` is 0. `wants` runs parallel to kRestoredSignals.
struct Slot {
  void (*step)() = nullptr;
  bool wants[kSignalCount] = {};
  bool take_ignored = false;
  volatile sig_atomic_t live = 0;
};

// Slots are reused lowest first, so their index says nothing of age, and `order` keeps it: with
// slots 0 and 1 taken, freeing 0 and registering again gives the order 1, 0.
struct Registry {
  Slot slots[SignalRestore::kMaxSignalRestores];
  int order[SignalRestore::kMaxSignalRestores] = {};  // slots by age, oldest first
  volatile sig_atomic_t count = 0;
  // Per signal: whether our handler is in place, and what was there before.
  bool caught[kSignalCount] = {};
  struct sigaction before[kSignalCount] = {};
};

Registry registry;

int IndexOf(int signal_number) {
  for (int i = 0; i < kSignalCount; ++i)
    if (kRestoredSignals[i] == signal_number) return i;
  return -1;
}

extern "C" void RunSignalRestores(int signal_number) {
  int saved_errno = errno;
  int index = IndexOf(signal_number);
  for (int i = registry.count - 1; i >= 0; --i) {
    const Slot& slot = registry.slots[registry.order[i]];
    if (slot.live && index >= 0 && slot.wants[index]) slot.step();
  }
  // Putting SIG_IGN back would make the raise below vanish and the process live on, so an ignored
  // signal gets the default handling.
  if (index >= 0 && registry.before[index].sa_handler != SIG_IGN) {
    sigaction(signal_number, &registry.before[index], nullptr);
  } else {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal_number, &fallback, nullptr);
  }
  errno = saved_errno;
  raise(signal_number);  // delivered once this handler returns
}

// Puts our handler in place where a live slot wants the signal, and the
// handling from before back where none does any longer.
void UpdateHandlers() {
  for (int i = 0; i < kSignalCount; ++i) {
    bool wanted = false, take_ignored = false;
    for (int k = 0; k < registry.count; ++k) {
      const Slot& slot = registry.slots[registry.order[k]];
      wanted = wanted || slot.wants[i];
      take_ignored = take_ignored || (slot.wants[i] && slot.take_ignored);
    }
    int signal_number = kRestoredSignals[i];
    if (wanted && !registry.caught[i]) {
      if (sigaction(signal_number, nullptr, &registry.before[i]) != 0) continue;
      // `caught` stays false here, so a later SignalRestore that takes ignored signals can still
      // install the handler.
      if (registry.before[i].sa_handler == SIG_IGN && !take_ignored) continue;
      struct sigaction action {};
      action.sa_handler = RunSignalRestores;
      sigemptyset(&action.sa_mask);
      // Blocks the other signals too while the steps run, so a second one cannot start them again
      // halfway.
      for (int other : kRestoredSignals) sigaddset(&action.sa_mask, other);
      registry.caught[i] = sigaction(signal_number, &action, nullptr) == 0;
    } else if (!wanted && registry.caught[i]) {
      sigaction(signal_number, &registry.before[i], nullptr);
      registry.caught[i] = false;
    }
  }
}

}  // namespace

HeldSignals::HeldSignals(const int* signals, std::size_t count) {
  sigset_t held;
  sigemptyset(&held);
  for (std::size_t i = 0; i < count; ++i) sigaddset(&held, signals[i]);
  sigprocmask(SIG_BLOCK, &held, &previous_);
}

// Restores the whole mask instead of unblocking, so a signal that was already blocked stays so and
// holders can nest.
HeldSignals::~HeldSignals() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

SignalRestore::SignalRestore(void (*step)(), std::initializer_list<int> signals,
                             bool take_ignored) {
  // Released last, after UpdateHandlers: a signal that came meanwhile then meets the finished
  // registration.
  HeldSignals hold(kRestoredSignals);  // while the registry changes
  slot_ = -1;
  for (int i = 0; i < kMaxSignalRestores && slot_ < 0; ++i)
    if (!registry.slots[i].live) slot_ = i;
  if (slot_ < 0) std::abort();
  Slot& slot = registry.slots[slot_];
  slot.step = step;
  slot.take_ignored = take_ignored;
  for (bool& wants : slot.wants) wants = false;
  for (int signal_number : signals) {
    int index = IndexOf(signal_number);
    // Only signals in kRestoredSignals can be named; another one aborts the process.
    if (index < 0) std::abort();
    slot.wants[index] = true;
  }
  slot.live = 1;
  registry.order[registry.count] = slot_;
  registry.count = registry.count + 1;
  UpdateHandlers();
}

SignalRestore::~SignalRestore() {
  HeldSignals hold(kRestoredSignals);  // while the registry changes
  registry.slots[slot_].live = 0;
  // Closes the gap without changing the order, so they may be destroyed in any sequence: 2, 0, 1
  // without 0 becomes 2, 1.
  int kept = 0;
  for (int k = 0; k < registry.count; ++k)
    if (registry.order[k] != slot_) registry.order[kept++] = registry.order[k];
  registry.count = kept;
  UpdateHandlers();
}

}  // namespace taviko
