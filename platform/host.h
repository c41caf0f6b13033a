// The host layer: the only code that talks to the operating system.
//
// Program paths are 8-bit strings in code page 932 with '\' separators and a drive prefix
// ("C:\photos\trip.zel"), at most kMaxPath - 1 = 259 bytes. Every routine here takes and gives
// program paths; host paths (UTF-8, '/') never leave this layer except through HostPathOf and
// ProgramPathOf, which the tests and the command line use to meet the real file system.
//
// Results follow the rest of the program: 1 for success and 0 for failure, or an empty optional.
// Nothing here throws for a bad path, a missing drive or a name without a CP932 form.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/program_path.h"

namespace zel::platform {

// ---- Drive table --------------------------------------------------------------------------
// Letters map to host directories. Z: is "/" unless mapped otherwise.

// Maps a drive letter (either case) to a host directory; returns 0 for a letter outside A-Z
// or a directory that is not absolute.
[[nodiscard]] int MapDrive(char letter, std::string_view hostDirectory);
void UnmapDrive(char letter);
// Forgets every mapping and restores the default (Z: = /).
void ResetDrives();
// Reads mappings of the form "C=/mnt/win/c;D=/data" (ZELRESIZE_DRIVES); 0 when a part is malformed
// (the well-formed parts are still taken).
[[nodiscard]] int MapDrivesFromText(std::string_view mapping);
[[nodiscard]] int MapDrivesFromEnvironment();
// The host directory a letter maps to, or nullopt.
[[nodiscard]] std::optional<std::string> DriveRoot(char letter);

// ---- Current directory and full paths -------------------------------------------------------
// The current directory as a program path ending with '\'; starts as the program path of the
// process's working directory, or Z:\ when that has no program form.
std::string CurrentDirectory();
[[nodiscard]] int SetCurrentDirectory(std::string_view programPath);

// GetFullPathNameA's rules: drive-absolute, drive-relative ("C:x", against the current directory
// when it is on that drive, else the drive's root), rooted ("\x"), relative to the current
// directory; "." and ".." resolved; '/' accepted as a separator; the second byte of a double-byte
// character is never a separator. "\\server\share" paths are not supported (nullopt). A path
// beginning with '/' is a host path and goes through the drive table. Fails (nullopt) when the
// result would not fit in kMaxPath bytes with its zero, or when a host path has no drive. The file
// system is not asked whether anything exists.
[[nodiscard]] std::optional<std::string> FullPath(std::string_view path);

// ---- Text -----------------------------------------------------------------------------------
// CP932 folds a few pairs of characters into one code: 〜 U+301C and ～ U+FF5E, ‖ U+2016 and
// ∥ U+2225, − U+2212 and － U+FF0D, — U+2014 and ― U+2015, ¢ £ ¬ and ￠ ￡ ￢, ‾ U+203E and '~',
// ¥ and '\'; program text converts back to the second of each pair.
[[nodiscard]] std::optional<std::string> Cp932ToUtf8(std::string_view cp932);
// nullopt when a character has no CP932 form.
[[nodiscard]] std::optional<std::string> Utf8ToCp932(std::string_view utf8);

// Where UTF-8 text stops having a CP932 form.
struct CharacterWithoutForm {
  std::string_view character;  // a view into the text: the character, or the byte at fault
  bool isUtf8 = false;         // false for bytes that are not UTF-8 at all
};
// The first character of `utf8` that has no CP932 form; nullopt when the whole text converts.
[[nodiscard]] std::optional<CharacterWithoutForm> FirstCharacterWithoutCp932Form(
    std::string_view utf8);

// Text a person typed, as program text (nullopt when a character has no CP932 form). The
// spelling of each name in it is remembered where CP932 folds it, for as long as the process
// runs: a file or folder that the program creates under that name is then spelled as typed
// (旅行〜2023 stays with U+301C), and where two entries fold to one program name the typed one is
// found. When one program name is typed with two spellings, the first one typed is kept.
[[nodiscard]] std::optional<std::string> TypedTextToCp932(std::string_view utf8);
// For text typed by a person: characters without a CP932 form become '?'.
std::string Utf8ToCp932Lossy(std::string_view utf8);
// For showing program text: bytes without a UTF-8 form become U+FFFD.
std::string Cp932ToUtf8Lossy(std::string_view cp932);

// ---- Host mapping -----------------------------------------------------------------------------
// The host path of a program path: full-path resolution, the drive table, then each component
// found on disk. A component is looked up as typed (TypedTextToCp932) and as its program text
// converts; when neither exists, among the folder's entries whose program form is the same
// ignoring ASCII letter case, the characters CP932 folds together and the duplicate codes of
// CP932 (the one whose UTF-8 name sorts first by bytes, when several are). Missing trailing
// components are spelled as typed, else as converted, so that a file can be created. nullopt for
// an unmapped drive, a name without a UTF-8 form, or a path that does not resolve.
[[nodiscard]] std::optional<std::string> HostPathOf(std::string_view programPath);
// The program path of a host path, by the longest matching drive root; nullopt when no drive
// covers it or a name has no CP932 form.
[[nodiscard]] std::optional<std::string> ProgramPathOf(std::string_view hostPath);

// ---- Entries ----------------------------------------------------------------------------------
inline constexpr std::uint32_t kAttrReadOnly = 0x01;
inline constexpr std::uint32_t kAttrDirectory = 0x10;
inline constexpr std::uint32_t kAttrArchive = 0x20;
inline constexpr std::uint32_t kInvalidAttributes = 0xFFFFFFFFu;

// Times are 100-ns counts since 1601-01-01 UTC, as on Windows.
struct FileTimes {
  std::uint64_t creation = 0;  // birth time where the file system keeps it, else last change
  std::uint64_t lastAccess = 0;
  std::uint64_t lastWrite = 0;
};

struct EntryInfo {
  std::string name;  // the stored spelling, CP932
  std::uint32_t attributes = 0;
  std::uint64_t size = 0;
  FileTimes times;
};

// kInvalidAttributes when the entry does not exist.
std::uint32_t GetAttributes(std::string_view programPath);
[[nodiscard]] std::optional<EntryInfo> GetEntryInfo(std::string_view programPath);
// The entry's name as the file system stores it (its stored letter case).
[[nodiscard]] std::optional<std::string> StoredName(std::string_view programPath);

// What makes two paths one file, whatever spellings, drives or links lead to it.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t entry = 0;
  bool operator==(const FileIdentity&) const = default;
  bool operator<(const FileIdentity& other) const {
    return device != other.device ? device < other.device : entry < other.entry;
  }
};
// nullopt when nothing is there.
[[nodiscard]] std::optional<FileIdentity> IdentityOf(std::string_view programPath);

// Search over a "dir\*.*"-style pattern: '*' and '?' in the last component, ASCII letter case
// ignored, "*.*" matching every name and a trailing '.' asking for names without a dot. For a
// pattern whose last component matches them, "." and ".." come first like on Windows (a drive's
// root has neither). The other entries follow in byte order of their names. A last component
// without wildcards looks up that one entry. Names that a program path cannot hold (without a
// CP932 form, or holding a character that becomes '\') are skipped; when `unnamable` is given,
// the host (UTF-8) names of those the pattern would otherwise match are added to it, in byte order,
// so that the caller can say what it left out. An empty vector when nothing matches, the folder
// does not exist or the pattern ends with '\'.
std::vector<EntryInfo> FindEntries(std::string_view pattern,
                                   std::vector<std::string>* unnamable = nullptr);
// True when the last component matches the wildcard pattern, ignoring ASCII case.
bool WildcardMatch(std::string_view pattern, std::string_view name);

[[nodiscard]] int CreateFolder(std::string_view programPath);
[[nodiscard]] int RenameEntry(std::string_view from, std::string_view to);
[[nodiscard]] int DeleteFile(std::string_view programPath);
// Removes an empty folder.
[[nodiscard]] int RemoveFolder(std::string_view programPath);

// ---- Files ------------------------------------------------------------------------------------
enum class OpenMode {
  Read,       // existing file, reading, shared
  Create,     // create or replace, writing
  ReadWrite,  // existing file, reading and writing
};
enum class SeekFrom { Begin, Current, End };

// The operating system's own text for a system error number that File and ReplacementFile give
// ("No space left on device"); empty for 0.
std::string SystemErrorText(int error);

// An open regular file; closed when destroyed. Invalid when opening failed, or when the path
// names a folder, a pipe, a socket or a device: those are refused at once, without waiting for
// the other end of a pipe. Each failed operation keeps the system's error number, so that
// whoever reports the failure can say why.
class File {
 public:
  File() = default;
  [[nodiscard]] static File Open(std::string_view programPath, OpenMode mode);
  File(File&&) noexcept;
  File& operator=(File&&) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  bool IsOpen() const { return handle_ >= 0; }
  // Bytes read (0 at the end); -1 on error. Reads until `size` bytes or the end.
  [[nodiscard]] std::int64_t Read(void* buffer, std::size_t size);
  // 1 when every byte was written.
  [[nodiscard]] int Write(const void* data, std::size_t size);
  // The new position, or -1.
  [[nodiscard]] std::int64_t Seek(std::int64_t offset, SeekFrom from);
  [[nodiscard]] std::optional<std::uint64_t> Size() const;
  [[nodiscard]] std::optional<FileTimes> Times() const;
  // The descriptor, for a plug-in's IsSupported; only valid while the File lives.
  std::intptr_t NativeHandle() const { return handle_; }
  // 1 when everything written so far is on the disk, so that it survives a power cut.
  [[nodiscard]] int Sync();
  [[nodiscard]] int Close();  // 1 when the data reached the file system
  // The system error number of the last operation that failed (of the open, for a file that is
  // not open); 0 when none has. A folder opened as a file counts as "is a directory".
  int LastError() const { return error_; }

 private:
  friend class ReplacementFile;
  explicit File(std::intptr_t handle) : handle_(handle) {}
  static File Failed(int error);
  int Fail();  // keeps the current system error and answers 0
  std::intptr_t handle_ = -1;
  int error_ = 0;
};

// A file written under a temporary name beside `target` that takes the target's name only once it
// is complete and on the disk: a write that fails, is abandoned or is cut short by a crash leaves
// whatever stood under the target's name untouched. The temporary name ("~zel" + random digits +
// ".tmp") is made exclusively, never through a link; one left behind by a killed process is
// never reused, nor taken for an album or a picture. A target that is a device or a pipe is
// written directly; a pipe without a reader is refused rather than waited on. A link under the
// target's name is replaced by the file, never followed.
class ReplacementFile {
 public:
  ReplacementFile() = default;
  // Invalid when no temporary file can be made in the target's folder.
  [[nodiscard]] static ReplacementFile Begin(std::string_view target);
  ReplacementFile(ReplacementFile&&) noexcept;
  ReplacementFile& operator=(ReplacementFile&&) noexcept;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  // Removes the temporary file when Commit did not put it in place.
  ~ReplacementFile();

  bool IsOpen() const { return file_.IsOpen(); }
  File& file() { return file_; }
  // Syncs and closes the file and renames it over the target (not over a folder). 1 when the
  // target now holds the new contents; otherwise the temporary file is gone and the target as it
  // was.
  [[nodiscard]] int Commit();
  // The system error number of what failed last: the creation of the temporary file, a write
  // through file(), or the steps of Commit; 0 when nothing has, or the target has no host path.
  int LastError() const { return error_ != 0 ? error_ : file_.LastError(); }

 private:
  void Abandon();
  File file_;
  int error_ = 0;
  std::string temporaryHost_;
  std::string targetHost_;
};

// A finished file kept under a temporary name ("~zel" + random digits + ".tmp", made exclusively,
// as ReplacementFile makes its own) until it is given its final name, so that files finished out
// of order can be named in order. Whatever is written to Path() replaces the empty file reserved
// there. Destroyed before PutInPlace succeeded, it removes the file.
class StagedFile {
 public:
  StagedFile() = default;
  // Invalid when no file can be made in `folder` (a program path, with or without its final '\').
  [[nodiscard]] static StagedFile Reserve(std::string_view folder);
  StagedFile(StagedFile&&) noexcept;
  StagedFile& operator=(StagedFile&&) noexcept;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  ~StagedFile();

  bool IsReserved() const { return !hostPath_.empty(); }
  // The program path of the file; empty when nothing is reserved.
  const std::string& Path() const { return path_; }
  enum class Placed {
    kDone,        // the target holds the file now
    kNotCreated,  // the target could not be opened (a device or a pipe), or has no host path
    kNotWritten,  // the target is a folder, or renaming or writing failed
  };
  // Renames the file over `target` (over a link there, never through it) and makes the rename
  // last; a target that is a device or a pipe is written to as ReplacementFile writes it. Unless done, the target is as it was (or as
  // far as the device took it) and the file stays staged.
  [[nodiscard]] Placed PutInPlace(std::string_view target);
  // The system error number of the reservation or of the last PutInPlace that failed.
  int LastError() const { return error_; }

 private:
  Placed CopyInto(std::string_view target);
  void Remove();
  std::string path_;
  std::string hostPath_;
  int error_ = 0;
};

// An advisory lock on a folder, held while the object lives: every job takes it on its output
// folder, so that two never write into one folder at once.
class FolderLock {
 public:
  enum class State {
    kHeld,         // this object holds the lock
    kBusy,         // another holder has it
    kUnavailable,  // the folder does not exist, or its file system offers no locks
  };
  FolderLock() = default;
  // Does not wait for a holder to let go.
  [[nodiscard]] static FolderLock Take(std::string_view folder);
  FolderLock(FolderLock&&) noexcept;
  FolderLock& operator=(FolderLock&&) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

  State state() const { return state_; }

 private:
  void Release();
  std::intptr_t handle_ = -1;
  State state_ = State::kUnavailable;
};

// Reads a whole file (at most maxBytes, nullopt when larger or unreadable).
[[nodiscard]] std::optional<std::vector<std::uint8_t>> ReadWholeFile(std::string_view programPath,
                                                                     std::uint64_t maxBytes);

// ---- Drives -------------------------------------------------------------------------------------
enum class DriveType {
  Unknown = 0,
  NoRootDir = 1,
  Removable = 2,
  Fixed = 3,
  Remote = 4,
  CdRom = 5,
  RamDisk = 6
};
// Bit n set for each mapped drive letter 'A' + n.
std::uint32_t LogicalDriveMask();
// For a root such as "C:\"; mapped drives are fixed.
DriveType GetDriveType(std::string_view root);

// ---- Known folders (program paths ending with '\', or nullopt) --------------------------------
// $ZELRESIZE_COMMON_FILES, else the installed library folder.
[[nodiscard]] std::optional<std::string> CommonFilesFolder();
// From the XDG user dirs, else ~/Desktop.
[[nodiscard]] std::optional<std::string> DesktopFolder();
// The folder of the running executable.
[[nodiscard]] std::optional<std::string> ProgramFolder();

// ---- Dynamic libraries ------------------------------------------------------------------------
// A shared library; only regular files are loaded.
class Library {
 public:
  Library() = default;
  [[nodiscard]] static Library Open(std::string_view programPath);
  Library(Library&&) noexcept;
  Library& operator=(Library&&) noexcept;
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  ~Library();

  bool IsOpen() const { return handle_ != nullptr; }
  void* Symbol(const char* name) const;

 private:
  void* handle_ = nullptr;
};

// ---- Language of messages ----------------------------------------------------------------------
// Chooses the language of the program's messages from the environment as gettext does (LANGUAGE,
// then the first of LC_ALL, LC_MESSAGES and LANG), and has gettext find the catalogues of
// `domain` in the folder `catalogueFolder`, taken relative to the program's own folder, in UTF-8.
// Character types follow the environment when it names a UTF-8 locale, else C.UTF-8: the
// program's text is always written in UTF-8. Numbers keep the C conventions.
//
// A locale that is not installed on this machine still chooses its language: gettext would
// otherwise fall back to the untranslated texts, as it does for the C locale. LANGUAGE counts
// also when no locale is named at all; an explicit C or POSIX locale means the untranslated
// texts, whatever LANGUAGE says.
void UseMessageCatalogues(const char* domain, std::string_view catalogueFolder);

// ---- Terminal ---------------------------------------------------------------------------------
enum class StandardStream { Input, Output, Error };
// True when the stream is a terminal (a person may answer or watch a bar there).
bool IsTerminal(StandardStream stream);
// How many columns wide the terminal of the stream is; nullopt when it is none or does not say.
[[nodiscard]] std::optional<int> TerminalColumns(StandardStream stream);
// A write to a pipe whose reader has gone then fails instead of ending the process, so that the
// program can end on its own terms (and write what it must, such as a job's album).
void IgnoreBrokenPipes();

// ---- Processors --------------------------------------------------------------------------------
// How many processors the calling thread may run on: fewer than the machine has when the process
// is pinned to some (taskset, a cgroup's cpuset, a container). At least 1.
unsigned UsableProcessors();

// ---- Time -------------------------------------------------------------------------------------
// Milliseconds since an arbitrary start, wrapping at 32 bits like GetTickCount.
std::uint32_t TickCount();
void SleepMilliseconds(std::uint32_t ms);

}  // namespace zel::platform
