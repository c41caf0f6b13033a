// The drive table, known folders, dynamic libraries and the tick count.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/host.h"
#include "tests/testkit/temp_drive.h"

namespace zel::platform {
namespace {

namespace fs = std::filesystem;

// The mask holds one bit per mapped letter, at position letter minus 'A'. A TempDrive maps K only
// for its scope, while Z stays mapped throughout.
TEST(DrivesTest, MaskAndTypesFollowTheTable) {
  // K is unmapped first, so the test does not depend on a mapping left from earlier.
  UnmapDrive('K');
  EXPECT_EQ(LogicalDriveMask() & (1u << ('K' - 'A')), 0u);
  EXPECT_EQ(GetDriveType("K:\\"), DriveType::NoRootDir);
  {
    testkit::TempDrive k('k');
    EXPECT_NE(LogicalDriveMask() & (1u << ('K' - 'A')), 0u);
    EXPECT_EQ(GetDriveType("K:\\"), DriveType::Fixed);
    // Letters match in either case, and the root needs no trailing backslash.
    EXPECT_EQ(GetDriveType("k:"), DriveType::Fixed);
    EXPECT_EQ(DriveRoot('k'), k.Root());
  }
  EXPECT_EQ(GetDriveType("K:\\"), DriveType::NoRootDir);
  EXPECT_EQ(GetDriveType("nonsense"), DriveType::NoRootDir);
  EXPECT_NE(LogicalDriveMask() & (1u << ('Z' - 'A')), 0u);
}

TEST(DrivesTest, MappingsFromText) {
  // Both parts are well formed, so the call returns 1, and the trailing slash on N's root is
  // dropped.
  EXPECT_EQ(MapDrivesFromText("M=/mnt/m;N=/data/n/"), 1);
  EXPECT_EQ(DriveRoot('M'), "/mnt/m");
  EXPECT_EQ(DriveRoot('N'), "/data/n");
  // Malformed parts are refused; the good ones are still taken.
  EXPECT_EQ(MapDrivesFromText("O=/o;bad;P=relative;1=/x;;"), 0);
  EXPECT_EQ(DriveRoot('O'), "/o");
  EXPECT_FALSE(DriveRoot('P').has_value());
  // MapDrive refuses a character that is not a drive letter, and it refuses an empty root.
  EXPECT_EQ(MapDrive('?', "/x"), 0);
  EXPECT_EQ(MapDrive('Q', ""), 0);

  ::setenv("ZELRESIZE_DRIVES", "R=/r", 1);
  EXPECT_EQ(MapDrivesFromEnvironment(), 1);
  EXPECT_EQ(DriveRoot('R'), "/r");
  ::unsetenv("ZELRESIZE_DRIVES");

  // ResetDrives drops every mapping but leaves Z on '/', and the mask then has that single bit.
  ResetDrives();
  EXPECT_FALSE(DriveRoot('M').has_value());
  EXPECT_EQ(DriveRoot('Z'), "/");
  EXPECT_EQ(LogicalDriveMask(), 1u << ('Z' - 'A'));
}

TEST(KnownFoldersTest, CommonFilesFromTheEnvironmentElseTheLibraryFolderBesideThePrograms) {
  testkit::TempDrive c('C');
  ::setenv("ZELRESIZE_COMMON_FILES", (c.Root() + "/Common Files").c_str(), 1);
  // The folder is given as a host path and comes back as a program path with a trailing backslash.
  EXPECT_EQ(CommonFilesFolder(), "C:\\Common Files\\");

  // A relative folder is the working directory's.
  const fs::path before = fs::current_path();
  // The working directory is switched to the drive's root for the relative case and restored
  // afterwards.
  fs::current_path(c.Root());
  ::setenv("ZELRESIZE_COMMON_FILES", "Common Files", 1);
  EXPECT_EQ(CommonFilesFolder(), "C:\\Common Files\\");
  fs::current_path(before);

  // Not where the tree was configured to go: where the library folder lies from the program.
  ::unsetenv("ZELRESIZE_COMMON_FILES");
  // Without the variable, the folder is the library folder reached from the running executable's
  // folder. ZEL_LIBDIR_FROM_BINDIR_FOR_TEST gives that relative step, and value_or("?") turns a
  // failed conversion into a failed comparison.
  const fs::path exe = fs::read_symlink("/proc/self/exe");
  const fs::path libraries =
      (exe.parent_path() / ZEL_LIBDIR_FROM_BINDIR_FOR_TEST).lexically_normal();
  EXPECT_EQ(CommonFilesFolder(), ProgramPathOf(libraries.string()).value_or("?") + "\\");
}

TEST(KnownFoldersTest, DesktopFromTheXdgUserDirs) {
  testkit::TempDrive c('C');
  // HOME is saved here and restored at the end. XDG_CONFIG_HOME is unset, so user-dirs.dirs is
  // looked for under HOME/.config.
  const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("HOME", (c.Root() + "/home").c_str(), 1);
  ::unsetenv("XDG_CONFIG_HOME");
  // With no user-dirs.dirs file present, the desktop is HOME/Desktop.
  EXPECT_EQ(DesktopFolder(), "C:\\home\\Desktop\\");
  ASSERT_TRUE(c.WriteFile("home\\.config\\user-dirs.dirs",
                          "# written by a test\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"));
  // The XDG_DESKTOP_DIR line, with $HOME expanded, replaces the default; the comment line in the
  // file is ignored.
  EXPECT_EQ(DesktopFolder(), "C:\\home\\Schreibtisch\\");
  ::setenv("HOME", savedHome.c_str(), 1);
}

TEST(KnownFoldersTest, ProgramFolderIsTheExecutablesFolder) {
  const fs::path exe = fs::read_symlink("/proc/self/exe");
  EXPECT_EQ(ProgramFolder(), ProgramPathOf(exe.parent_path().string()).value_or("") + "\\");
}

TEST(LibraryTest, OpensAndFindsSymbols) {
  const auto path = ProgramPathOf(ZEL_TEST_LIBRARY);
  ASSERT_TRUE(path.has_value());
  Library library = Library::Open(*path);
  ASSERT_TRUE(library.IsOpen());
  // The symbol's address is cast to the exported function's type and called, which shows it is the
  // real code and not just a non-null address.
  auto* answer = reinterpret_cast<int (*)()>(library.Symbol("ZelTestAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(library.Symbol("NoSuchSymbol"), nullptr);
  // Moving hands over the open handle and leaves the source closed.
  Library moved = std::move(library);
  EXPECT_FALSE(library.IsOpen());
  EXPECT_TRUE(moved.IsOpen());
}

TEST(LibraryTest, MissingOrBrokenLibraryDoesNotOpen) {
  testkit::TempDrive c('C');
  ASSERT_TRUE(c.WriteFile("broken.spi", "not a library"));
  EXPECT_FALSE(Library::Open("C:\\broken.spi").IsOpen());
  EXPECT_FALSE(Library::Open("C:\\missing.spi").IsOpen());
  // A default-constructed Library is closed and finds no symbols.
  EXPECT_EQ(Library().Symbol("x"), nullptr);
}

TEST(TickCountTest, MovesForward) {
  const std::uint32_t first = TickCount();
  SleepMilliseconds(2);
  // Unsigned difference: correct across the 32-bit wrap too.
  const std::uint32_t elapsed = TickCount() - first;
  EXPECT_GE(elapsed, 1u);
  // The upper bound only catches a clock that is badly wrong; it does not check how precise the
  // sleep is.
  EXPECT_LT(elapsed, 60u * 1000u);
}

}  // namespace
}  // namespace zel::platform
