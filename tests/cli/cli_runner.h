// Runs the built zelresize-cli as a user would, through the shell, and collects what it printed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/testkit/measured_run.h"
#include "tests/testkit/temp_drive.h"

namespace zel::test {

struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
  std::uint64_t peakKiB = 0;  // the program's peak resident memory
};

// The text as one single-quoted shell word.
inline std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

inline std::string Slurp(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// How long a run may take: one that blocks fails its test (status 124) instead of hanging it.
inline constexpr int kCliSeconds = 60;

// zelresize-cli with `args`; its output goes through files named after `scratch` (a host path
// prefix in a folder the test owns). Standard input is empty, as in a script. `environment`
// holds NAME=value words set for the run. It speaks English unless `environment` names a
// language: the caller's own language settings are left out. Its settings folder is one that
// does not exist unless `environment` names another: no run reads or changes the settings of
// whoever runs the tests.
inline CliRun RunCli(const std::string& scratch, const std::vector<std::string>& args,
                     const std::vector<std::string>& environment = {}) {
  std::string command = "env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG " +
                        Quoted("XDG_CONFIG_HOME=" + scratch + ".settings");
  for (const std::string& variable : environment) command += " " + Quoted(variable);
  command += " timeout -k 5 " + std::to_string(kCliSeconds) + " " + Quoted(ZEL_CLI_PATH);
  for (const std::string& arg : args) command += " " + Quoted(arg);
  command += " </dev/null >" + Quoted(scratch + ".out") + " 2>" + Quoted(scratch + ".err");
  const testkit::MeasuredRun measured = testkit::RunMeasured(command);
  CliRun run;
  run.status = measured.status;
  run.peakKiB = measured.peakKiB;
  run.out = Slurp(scratch + ".out");
  run.err = Slurp(scratch + ".err");
  for (const char* ext : {".out", ".err"}) std::remove((scratch + ext).c_str());
  return run;
}

// zelresize-cli with --drive mapping the test's drive, then `args`.
// Every entry under `root`: a file's bytes, a link's target, or a mark for a folder; equal before
// and after a run that wrote nothing.
inline std::map<std::string, std::string> Snapshot(const std::string& root) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).string();
    if (entry.is_symlink()) {
      entries[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      entries[name] = "folder";
    } else {
      entries[name] = Slurp(entry.path().string());
    }
  }
  return entries;
}

inline CliRun RunCliOn(const testkit::TempDrive& drive, std::vector<std::string> args,
                       const std::vector<std::string>& environment = {}) {
  args.insert(args.begin(), {"--drive", std::string(1, drive.Letter()) + "=" + drive.Root()});
  return RunCli(drive.Root() + ".run", args, environment);
}

}  // namespace zel::test
