// A plug-in made only for the tests. Its behaviour is chosen by compile definitions:
//   FAKE_VERSION         the version text GetPluginInfo(0) answers (default "00IN")
//   FAKE_NO_PREVIEW      GetPreview is not exported
//   FAKE_MAGIC           IsSupported accepts files that begin with these bytes (default "FAKE")
//   FAKE_ACCEPT_ALL      IsSupported accepts every file
//   FAKE_PICTURE_RESULT  what GetPicture answers (default 0, with a 2 x 2 picture)
//   FAKE_PREVIEW_RESULT  what GetPreview answers (default 0, with a 1 x 1 picture)
//   FAKE_INFO_RESULT     what GetPictureInfo answers (default 0, with 7 x 5 and a text)
//   FAKE_ASK_PROGRESS    GetPicture and GetPreview call the progress function with (0, 1) first
//                        and stop with 1 when it answers non-zero
//   FAKE_BAD_HEADER      the picture's header claims 0x7FFFFFFF x 0x7FFFFFFF pixels
//   FAKE_MARK            the blue value of every pixel it delivers (default 1)
//   FAKE_SHORT_TABLE     GetPicture delivers an 8-bit picture with a 52-byte header and a colour
//                        table of only biClrUsed = 2 entries: (FAKE_MARK, 2, 3) and (9, 8, 7);
//                        the pixels of the top line are 0, those of the bottom line 1
// The picture GetPicture delivers is 24-bit, 2 x 2, pixels (FAKE_MARK, 2, 3); GetPreview's is
// 1 x 1, pixel (FAKE_MARK, 4, 5). GetPictureInfo answers 7 x 5 with the text "fake".
//
// Besides the interface it exports FakeCalls(name), how often an entry point was called,
// FakeLastHandle() and FakeLastThread(), so the tests can see what the host did.
#include <zelresize/spi.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#ifndef FAKE_VERSION
#define FAKE_VERSION "00IN"
#endif
#ifndef FAKE_MAGIC
#define FAKE_MAGIC "FAKE"
#endif
#ifndef FAKE_PICTURE_RESULT
#define FAKE_PICTURE_RESULT 0
#endif
#ifndef FAKE_PREVIEW_RESULT
#define FAKE_PREVIEW_RESULT 0
#endif
#ifndef FAKE_MARK
#define FAKE_MARK 1
#endif
#ifndef FAKE_INFO_RESULT
#define FAKE_INFO_RESULT 0
#endif

namespace {

std::atomic<int> infoCalls{0}, supportedCalls{0}, pictureInfoCalls{0}, pictureCalls{0},
    previewCalls{0};
std::atomic<intptr_t> lastHandle{-1};
std::atomic<unsigned long long> lastThread{0};

void NoteThread() { lastThread = std::hash<std::thread::id>{}(std::this_thread::get_id()); }

int MakePicture(int width, int height, unsigned char green, unsigned char red, void** header,
                void** pixels) {
  const int stride = (width * 3 + 3) / 4 * 4;
  ZelSpiBitmapInfoHeader h{};
  h.biSize = sizeof h;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = 24;
#ifdef FAKE_BAD_HEADER
  h.biWidth = 0x7FFFFFFF;
  h.biHeight = 0x7FFFFFFF;
#endif
  *header = std::malloc(sizeof h);
  *pixels = std::calloc(static_cast<size_t>(stride) * height, 1);
  std::memcpy(*header, &h, sizeof h);
  auto* p = static_cast<unsigned char*>(*pixels);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned char* px = p + y * stride + x * 3;
      px[0] = FAKE_MARK;
      px[1] = green;
      px[2] = red;
    }
  }
  return 0;
}

int Deliver(int result, int width, int height, unsigned char green, unsigned char red,
            void** header, void** pixels, ZelSpiProgress progress, intptr_t userData) {
  NoteThread();
  *header = nullptr;
  *pixels = nullptr;
#ifdef FAKE_ASK_PROGRESS
  if (progress(0, 1, userData) != 0) return ZEL_SPI_CANCELLED;
#else
  (void)progress;
  (void)userData;
#endif
  if (result != 0) return result;
  return MakePicture(width, height, green, red, header, pixels);
}

}  // namespace

extern "C" {

ZEL_SPI_EXPORT int FakeCalls(const char* name) {
  if (std::strcmp(name, "GetPluginInfo") == 0) return infoCalls;
  if (std::strcmp(name, "IsSupported") == 0) return supportedCalls;
  if (std::strcmp(name, "GetPictureInfo") == 0) return pictureInfoCalls;
  if (std::strcmp(name, "GetPicture") == 0) return pictureCalls;
  if (std::strcmp(name, "GetPreview") == 0) return previewCalls;
  return -1;
}

ZEL_SPI_EXPORT intptr_t FakeLastHandle() { return lastHandle; }
ZEL_SPI_EXPORT unsigned long long FakeLastThread() { return lastThread; }

int GetPluginInfo(int infoNo, char* buffer, int bufferLength) {
  ++infoCalls;
  const char* text = infoNo == 0 ? FAKE_VERSION : infoNo == 1 ? "fake plug-in" : nullptr;
  if (text == nullptr || bufferLength <= 0) return 0;
  std::snprintf(buffer, static_cast<size_t>(bufferLength), "%s", text);
  return static_cast<int>(std::strlen(buffer));
}

int IsSupported(const char* path, intptr_t fileHandle) {
  ++supportedCalls;
  lastHandle = fileHandle;
  NoteThread();
#ifdef FAKE_ACCEPT_ALL
  (void)path;
  return 1;
#else
  const char magic[] = FAKE_MAGIC;
  const size_t length = sizeof magic - 1;
  char start[sizeof magic] = {};
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return 0;
  const size_t got = std::fread(start, 1, length, f);
  std::fclose(f);
  return got == length && std::memcmp(start, magic, length) == 0;
#endif
}

int GetPictureInfo(const char*, intptr_t, unsigned int, ZelSpiPictureInfo* info) {
  ++pictureInfoCalls;
  *info = ZelSpiPictureInfo{};
  if (FAKE_INFO_RESULT != 0) return FAKE_INFO_RESULT;
  info->width = 7;
  info->height = 5;
  info->bitDepth = 24;
  info->text = static_cast<char*>(std::malloc(5));
  std::memcpy(info->text, "fake", 5);
  return 0;
}

int GetPicture(const char*, intptr_t, unsigned int, void** header, void** pixels,
               ZelSpiProgress progress, intptr_t userData) {
  ++pictureCalls;
#ifdef FAKE_SHORT_TABLE
  (void)progress;
  (void)userData;
  NoteThread();
  ZelSpiBitmapInfoHeader h{};
  h.biSize = 52;
  h.biWidth = 2;
  h.biHeight = -2;
  h.biPlanes = 1;
  h.biBitCount = 8;
  h.biClrUsed = 2;
  const unsigned char table[8] = {FAKE_MARK, 2, 3, 0, 9, 8, 7, 0};
  auto* block = static_cast<unsigned char*>(std::calloc(52 + sizeof table, 1));
  std::memcpy(block, &h, sizeof h);
  std::memcpy(block + 52, table, sizeof table);
  auto* rows = static_cast<unsigned char*>(std::calloc(8, 1));
  rows[4] = rows[5] = 1;
  *header = block;
  *pixels = rows;
  return 0;
#endif
  return Deliver(FAKE_PICTURE_RESULT, 2, 2, 2, 3, header, pixels, progress, userData);
}

#ifndef FAKE_NO_PREVIEW
int GetPreview(const char*, intptr_t, unsigned int, void** header, void** pixels,
               ZelSpiProgress progress, intptr_t userData) {
  ++previewCalls;
  return Deliver(FAKE_PREVIEW_RESULT, 1, 1, 4, 5, header, pixels, progress, userData);
}
#endif

}  // extern "C"
