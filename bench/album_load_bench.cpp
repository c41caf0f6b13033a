// Loads and saves a generated album of many items, and prints the time each took and the
// process's peak memory:
//
//   album-load-bench HOST_FOLDER [COUNT]    (COUNT defaults to 1000000)
//
// The album is written straight to HOST_FOLDER/big.zel as the program would store it: per item a
// relative picture path, a caption and a TransformCode. Run by hand; the numbers depend on the
// machine. The album is saved again in its place; `cmp big.zel big.zel.original` shows that the
// bytes stay as they were.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "album/zel_document.h"
#include "album/zel_format.h"
#include "platform/host.h"

namespace {

using namespace zel::zel_format;

void PutWord(std::string& out, std::uint32_t word) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(word >> (8 * i));
}

// One stored parameter: keyword, length, data.
void PutParam(std::string& out, std::uint32_t keyword, const std::string& data) {
  PutWord(out, keyword);
  PutWord(out, static_cast<std::uint32_t>(data.size()));
  out += data;
}

std::string Text(const std::string& s) { return s + '\0'; }

std::string Word(std::uint32_t word) {
  std::string out;
  PutWord(out, word);
  return out;
}

void WriteBigAlbum(const std::string& hostPath, const std::string& programPath,
                   std::uint32_t count) {
  std::ofstream file(hostPath, std::ios::binary | std::ios::trunc);
  std::string header;
  PutParam(header, kCoverParam, Word(0));
  PutParam(header, kTitleParam, Text("A very large album"));
  PutParam(header, kAlbumPathParam | 0x80000000u, Word(1) + Text(programPath));
  std::string out(kMagic.data(), kMagic.size());
  PutWord(out, kHeaderMarker);
  PutWord(out, static_cast<std::uint32_t>(header.size()));
  out += header;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::string number = std::to_string(100000000 + i).substr(1);
    std::string item;
    PutParam(item, kPicturePathParam, Word(0) + Text("2024\\IMG_" + number + ".JPG"));
    PutParam(item, kCaptionParam, Text("Photo " + number));
    PutParam(item, kKeptValueParam, Word(0));
    PutParam(item, kTransformCodeParam, Word(i % 4));
    PutWord(out, i == 0 ? kFirstItemMarker : kNextItemMarker);
    PutWord(out, static_cast<std::uint32_t>(item.size()));
    out += item;
    if (out.size() > (1u << 20)) {
      file.write(out.data(), static_cast<std::streamsize>(out.size()));
      out.clear();
    }
  }
  PutWord(out, kEndMarker);
  PutWord(out, kEndMarker);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
}

// A line of /proc/self/status, such as "VmHWM:  123456 kB".
std::string StatusLine(const std::string& key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(key, 0) == 0) return line;
  }
  return key + " ?";
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: album-load-bench HOST_FOLDER [COUNT]\n";
    return 2;
  }
  const std::uint32_t count = argc == 3 ? static_cast<std::uint32_t>(std::stoul(argv[2])) : 1000000;
  const std::string hostPath = std::string(argv[1]) + "/big.zel";
  const auto programPath = zel::platform::ProgramPathOf(hostPath);
  if (!programPath) return 1;
  WriteBigAlbum(hostPath, *programPath, count);
  std::filesystem::copy_file(hostPath, hostPath + ".original",
                             std::filesystem::copy_options::overwrite_existing);
  std::cout << count << " items, " << std::filesystem::file_size(hostPath)
            << " bytes; before loading: " << StatusLine("VmRSS:") << '\n';

  zel::ZelPictureDocument album;
  auto start = std::chrono::steady_clock::now();
  const zel::AlbumResult loaded = album.Load(*programPath);
  std::cout << "load: " << SecondsSince(start) << " s, " << album.Count() << " items, "
            << (loaded == zel::AlbumResult::kDone ? "done" : "FAILED") << "; "
            << StatusLine("VmRSS:") << ", " << StatusLine("VmHWM:") << '\n';

  start = std::chrono::steady_clock::now();
  const zel::AlbumResult saved = album.Save();
  std::cout << "save: " << SecondsSince(start) << " s, "
            << (saved == zel::AlbumResult::kDone ? "done" : "FAILED") << '\n';
  return loaded == zel::AlbumResult::kDone && saved == zel::AlbumResult::kDone ? 0 : 1;
}
