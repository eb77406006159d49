#include "run/run_sequence.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "base/config_report.h"
#include "base/error_regime.h"
#include "base/run_config.h"
#include "base/run_error.h"
#include "base/text.h"
#include "platform/file_names.h"
#include "platform/host_habits.h"
#include "rotation/command_interpreter.h"
#include "rotation/copy_variants.h"
#include "rotation/delete_live_files.h"
#include "rotation/failure_notes.h"
#include "rotation/random_pick.h"
#include "rotation/settle_kept_files.h"
#include "run/config_failure.h"
#include "run/config_reader.h"
#include "run/field_reader.h"
#include "screen/status_layout.h"
#include "screen/text_screen.h"

namespace taviko {
namespace {

// Everything one run holds, for the whole run.
struct Run {
  explicit Run(RunServices& services_in)
      : services(services_in),
        screen(services.display, services.standard_output, services.output_is_console),
        reader(services.file_system, services.devices, services.runs_as_root) {}

  RunServices& services;
  TextScreen screen;
  FieldReader reader;
  RunConfig config;
  StepRunner steps;
};

void ReportConfigError(TextScreen& screen, const std::string& config_name) {
  screen.WriteText(kConfigReportBeforeName);
  screen.WriteText(config_name);
  screen.WriteText(kConfigReportAfterName);
  screen.EndLine();
  screen.WriteText(kConfigReportSecondLine);
  screen.EndLine();
}

// The configuration report's reason, on standard error. A line that cannot
// be put together (no memory left) is left out: the report stands alone.
void SayConfigFailure(Run& run, ConfigFailure failure) {
  try {
    // A file refused before its fields were read (not trusted, too large)
    // has a reason of its own.
    if (!run.reader.FailureReason().empty()) {
      run.services.diagnostics.Say(
          JoinParts({run.config.config_name, " ", run.reader.FailureReason()}));
      return;
    }
    failure.lone_line_feeds = run.reader.Position().lone_line_feeds > 0;
    std::string host_file = failure.lone_line_feeds && failure.source == ConfigSource::kFile
                                ? ConfigHostFile(run.config.config_name, run.services.file_system)
                                : "";
    std::string reason = ConfigFailureReason(failure, ThisHostHabits(), host_file);
    if (failure.step == 0 && failure.kind == ErrorKind::kFileNotFound &&
        failure.source == ConfigSource::kFile) {
      std::string hint = ConfigNotFoundHint(run.config.config_name, run.services.file_system);
      if (!hint.empty()) reason.append("; ").append(hint);
    }
    run.services.diagnostics.Say(ConfigReportLine(run.config.config_name, reason));
  } catch (const std::exception&) {
    // Nothing more to say.
  }
}

// A configuration read although line feeds without a carriage return ran
// lines into its records: the records are as the rules read them, and one
// line says what taviko-check says of them, with the fix.
void SayLoneLineFeeds(Run& run, const std::vector<int>& records) {
  try {
    std::string host_file = ConfigHostFile(run.config.config_name, run.services.file_system);
    run.services.diagnostics.Say(
        JoinParts({run.config.config_name,
                   ": warning: ", LoneLineFeedWarning(records, ThisHostHabits(), host_file)}));
  } catch (const std::exception&) {
    // Nothing more to say.
  }
}

// Steps 6 to 10: every failure abandons just its step.
void RotateFiles(Run& run) {
  run.steps.Set(ErrorRegime::kIgnoreAndContinue);
  Diagnostics& diagnostics = run.services.diagnostics;
  // A step given up as a whole (what the steps inside do not say
  // themselves) is said too.
  auto say = [&diagnostics](const char* what) {
    return [&diagnostics, what](ErrorKind kind) {
      diagnostics.Say(JoinParts({what, ": ", PlainReason(kind)}));
    };
  };
  std::vector<KeptLiveFile> kept;
  run.steps.RunStep(
      [&] { kept = DeleteLiveFiles(run.config, run.services.file_system, run.steps, diagnostics); },
      say("the deletion of the live files stopped"));
  RandomSource source;
  run.steps.RunStep(
      [&] {
        PickVariants(run.config, source, ClockSeconds(run.services.clock.Now()), run.steps,
                     diagnostics);
      },
      say("the pick of the variants stopped"));
  run.steps.RunStep([&] { FillStatusTable(run.screen, run.config); },
                    say("the slot table is not filled"));
  run.steps.RunStep(
      [&] {
        CommandInterpreter interpreter(run.services.launcher, run.services.file_system,
                                       run.services.environment, run.screen,
                                       run.services.interpreter_host);
        CopyChosenVariants(run.config, run.screen, interpreter, run.steps, diagnostics);
      },
      say("the copies stopped"));
  // A live file whose replacement did not appear is put back.
  run.steps.RunStep(
      [&] { SettleKeptFiles(kept, run.config, run.services.file_system, diagnostics); },
      say("the kept live files are not settled"));
}

void EndRun(Run& run) {
  // A display with fewer rows than a standard one ends the run on its last.
  run.screen.Locate(std::min(kEndRow, run.screen.Rows()), kEndColumn);
  try {
    run.reader.Close();
  } catch (const RunError&) {
    // A close refused at the end changes nothing for the run.
  }
  run.screen.Close();
}

// Works without allocating: memory may be what ran out. The place is joined
// to the message in a fixed buffer (cut off if very long).
int FatalError(Run& run, std::string_view message, std::string_view where) {
  static char place[512];
  std::string_view separator = " in ";
  std::size_t length = std::min(where.size(), sizeof place - separator.size());
  std::copy(separator.begin(), separator.end(), place);
  std::copy_n(where.begin(), length, place + separator.size());
  TextScreen& screen = run.screen;
  screen.EndLine();
  screen.WriteText(message);
  screen.WriteText(std::string_view(place, separator.size() + length));
  screen.EndLine();
  if (run.services.wait_for_key) {
    screen.EndLine();
    screen.WriteText("Press any key to return to system");
    screen.YieldToChild();
    run.services.wait_for_key();
    screen.ResumeAfterChild();
    screen.EndLine();
  }
  screen.Close();
  return kFatalExitStatus;
}

}  // namespace

int RunSequence(std::string_view command_tail, RunServices& services) {
  Run run(services);
  try {
    run.screen.Open();
    DrawStatusFrame(run.screen);
    run.config.config_name = ChooseConfigName(command_tail);
    run.steps.Set(ErrorRegime::kReportAndStop);
    // Reading may wait on a device or a pipe: show the frame first.
    run.screen.Flush();
    bool config_read = false;
    ConfigFailure failure;
    failure.source = ClassifyConfigName(run.config.config_name);
    // Whatever failed, the report is the same; the line on standard error
    // says what it was.
    // The records that took in line feeds without a carriage return, as
    // taviko-check names them: before each step the previous record is done.
    std::vector<int> lone_line_feed_records;
    std::uint64_t lone_line_feeds = 0;
    auto before_step = [&](int step) {
      failure.step = step;
      std::uint64_t now = run.reader.Position().lone_line_feeds;
      if (now > lone_line_feeds && step > 1) lone_line_feed_records.push_back(step - 1);
      lone_line_feeds = now;
    };
    try {
      ReadRunConfig(run.reader, run.config, before_step);
      config_read = true;
    } catch (const RunError& error) {
      failure.kind = error.kind();
    } catch (const std::bad_alloc&) {
      failure.kind = ErrorKind::kOutOfMemory;
    } catch (const std::exception&) {
      failure.kind = ErrorKind::kDeviceIoError;
    }
    if (config_read) {
      if (!lone_line_feed_records.empty() && failure.source == ConfigSource::kFile)
        SayLoneLineFeeds(run, lone_line_feed_records);
      RotateFiles(run);
    } else {
      ReportConfigError(run.screen, run.config.config_name);
      SayConfigFailure(run, failure);
    }
    EndRun(run);
    return 0;
  } catch (const RunError& error) {
    return FatalError(run, error.what(), error.where());
  } catch (const std::bad_alloc&) {
    return FatalError(run, ErrorMessage(ErrorKind::kOutOfMemory), "memory management");
  } catch (const std::exception& error) {
    return FatalError(run, "Internal error", error.what());
  }
}

}  // namespace taviko
