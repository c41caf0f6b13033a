// The names camera raw files go by. Many of them are TIFF files inside, whose first picture is a
// small preview or the undeveloped sensor data: the TIFF plug-in leaves files so named to the raw
// plug-in, which develops them, and the raw plug-in takes no file named otherwise.
#pragma once

#include <cstring>

namespace zelspi {

inline bool HasRawName(const char* path) {
  static const char* const kExtensions[] = {"nef", "nrw", "cr2", "cr3", "crw", "arw", "srf", "sr2",
                                            "dng", "raf", "orf", "rw2", "pef", "srw", "x3f", "3fr",
                                            "iiq", "mef", "mos", "kdc", "dcr", "erf", "mrw", "rwl"};
  if (path == nullptr) return false;
  const char* dot = std::strrchr(path, '.');
  const char* slash = std::strrchr(path, '/');
  if (dot == nullptr || (slash != nullptr && dot < slash)) return false;
  ++dot;
  if (std::strlen(dot) != 3) return false;
  char lower[4];
  for (int i = 0; i < 4; ++i) {
    const char c = dot[i];
    lower[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  for (const char* extension : kExtensions) {
    if (std::strcmp(lower, extension) == 0) return true;
  }
  return false;
}

}  // namespace zelspi
