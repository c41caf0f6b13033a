// GFI index files: a text list of pictures with their numbers, captions and paths under a
// title. The program reads them (as an album, or only for the cover picture) and never writes
// them.
//
// Lines are CR LF terminated, at most 255 bytes; a value is the text after the first '='. Lines
// are told apart by their first characters only:
//   "-"   the first one must be exactly "--- GFI File Ver1.0 ---"
//   "<M"  the first "<" line after it opens the header: "T" title, "Nu" picture count (must be
//         present and not 0), "G" number of the cover picture
//   "<F"  opens a picture block, its value is the picture's number: "C" caption, "F" with 'F'
//         as fifth character a full path, "F" with 'N' as fifth character a path relative to
//         the GFI file's folder
// Any other "<" line after the header opens a section this program does not know; its lines
// are skipped up to the next "<" line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zel {

class ZelDocument;

// Reads `fileName` as a GFI index file into `document`. 1 when it is one and was read: the
// document holds its pictures, its title and cover, and the GFI file's name as its file name.
// 0 otherwise, and the document is then
//   - unchanged when the file cannot be opened, has no "-" line, no "<" line after it, or a
//     first "<" line other than "<M";
//   - cleared when the first "-" line is not the GFI magic, the file ends in the header, Nu is
//     missing or 0, the file ends right after a "<F" line, or an item cannot be added.
[[nodiscard]] int ImportGfiFile(ZelDocument& document, std::string_view fileName);

// The full path of the cover picture of the GFI index file `fileName` (the first path line of
// the block whose number is G) in `coverPath`; 1 when found, else 0 and `coverPath` unchanged.
[[nodiscard]] int ReadGfiCoverPath(std::string_view fileName, std::string& coverPath);

// The folder of a file as the album readers use it: the file's full path cut after its last
// '\', ending with '\'. nullopt when the name has no full path.
std::optional<std::string> AlbumFolderOf(std::string_view fileName);

}  // namespace zel
