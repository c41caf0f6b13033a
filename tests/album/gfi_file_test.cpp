#include "album/gfi_file.h"

#include <gtest/gtest.h>

#include <string>

#include "album/zel_document.h"
#include "platform/host.h"
#include "tests/album/capture_notifier.h"
#include "tests/album/zel_bytes.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

constexpr std::string_view kMagic = "--- GFI File Ver1.0 ---\r\n";

// Three pictures, the second one the cover; one path absolute, two relative to the GFI folder.
constexpr std::string_view kThree =
    "--- GFI File Ver1.0 ---\r\n"
    "<MAIN>\r\n"
    "Title=   Trip\r\n"
    "Num=3\r\n"
    "Get=2\r\n"
    "<F=1>\r\n"
    "Comment=first\r\n"
    "FileF=D:\\pics\\one.jpg\r\n"
    "<F=2>\r\n"
    "FileN=p.jpg\r\n"
    "Comment=  second\r\n"
    "<F=3>\r\n"
    "FileN=sub\\..\\three.jpg\r\n";

class GfiFileTest : public ::testing::Test {
 protected:
  GfiFileTest() { document_.SetNotifier(&notifier_); }

  std::string Write(std::string_view text, const std::string& name = "index.gfi") {
    EXPECT_TRUE(drive_.WriteFile("A\\" + name, text));
    return "C:\\A\\" + name;
  }
  // Gives the document something that an import would clear.
  void Fill() {
    EXPECT_EQ(document_.Clear(), 1);
    document_.SetTitle("Before");
    EXPECT_NE(document_.AddItem("C:\\before.jpg"), ZelDocument::kNoItem);
  }
  bool Untouched() const { return document_.GetTitle() == "Before" && document_.Count() == 1; }
  bool Cleared() const { return document_.GetTitle().empty() && document_.Count() == 0; }

  testkit::TempDrive drive_{'C'};
  test::CaptureNotifier notifier_;
  ZelPictureDocument document_;
};

TEST_F(GfiFileTest, ImportsPicturesTitleAndCover) {
  const std::string file = Write(kThree);
  Fill();
  EXPECT_EQ(ImportGfiFile(document_, file), 1);
  EXPECT_EQ(document_.GetTitle(), "Trip");
  EXPECT_EQ(document_.GetFileName(), "C:\\A\\index.gfi");
  EXPECT_EQ(document_.GetCoverIndex(), 1);
  ASSERT_EQ(document_.Count(), 3u);
  EXPECT_EQ(document_.GetItemPath(0), "D:\\pics\\one.jpg");
  EXPECT_EQ(document_.GetItemPath(1), "C:\\A\\p.jpg");
  EXPECT_EQ(document_.GetItemPath(2), "C:\\A\\three.jpg");
  EXPECT_EQ(document_.GetItemCaption(0), "first");
  EXPECT_EQ(document_.GetItemCaption(1), "second");
  EXPECT_EQ(document_.GetItemCaption(2), "");
  EXPECT_EQ(document_.GetTransformCode(0), 0);

  // Load takes the same route, and a later Save writes a Zel file under the GFI file's name.
  ZelPictureDocument loaded;
  EXPECT_EQ(loaded.Load(file), AlbumResult::kDone);
  EXPECT_EQ(loaded.Count(), 3u);
  EXPECT_EQ(loaded.Save("C:\\A\\album.zel"), AlbumResult::kDone);
  ZelPictureDocument again;
  EXPECT_EQ(again.Load("C:\\A\\album.zel"), AlbumResult::kDone);
  EXPECT_EQ(again.GetItemPath(1), "C:\\A\\p.jpg");
  EXPECT_EQ(again.GetCoverIndex(), 1);
  EXPECT_EQ(again.GetItemCaption(1), "second");
  EXPECT_TRUE(notifier_.messages.empty());
}

TEST_F(GfiFileTest, LinesAreToldApartByTheirFirstCharacters) {
  const std::string file = Write(
      "junk before the magic\r\n"
      "--- GFI File Ver1.0 ---\r\n"
      "ignored\r\n"
      "<Main header>\r\n"
      "Tx no value\r\n"
      "Nu = 2\r\n"
      "G=  -1\r\n"
      "<Foo=1>\r\n"      // "<F": a picture block
      "File=x.jpg\r\n"   // fifth character '=': not a path line
      "FxxxN=n.jpg\r\n"  // 'N' fifth: relative
      "FxxxF=C:\\x\\f.jpg\r\n"
      "<F=-1>\r\n"
      "C\r\n"  // no '=': no value
      "<X=2>\r\n"
      "C=not for any picture\r\n"
      "FileF=C:\\not\\this.jpg\r\n"
      "<F=2>\r\n"
      "C=last");  // the last line may end with the file
  Fill();
  EXPECT_EQ(ImportGfiFile(document_, file), 1);
  EXPECT_EQ(document_.GetTitle(), "");
  ASSERT_EQ(document_.Count(), 3u);
  EXPECT_EQ(document_.GetItemPath(0), "C:\\x\\f.jpg");  // the last path line wins
  EXPECT_EQ(document_.GetItemPath(1), "");
  EXPECT_EQ(document_.GetCoverIndex(), 1);
  EXPECT_EQ(document_.GetItemCaption(1), "");
  EXPECT_EQ(document_.GetItemCaption(2), "last");
}

// A path no drive of this host reaches is kept as written and costs no item after it.
TEST_F(GfiFileTest, NetworkPathsAreKeptAsWritten) {
  const std::string file = Write(std::string(kMagic) +
                                 "<M>\r\nNu=2\r\n<F=1>\r\nFileF=\\\\server\\share\\x.jpg\r\n"
                                 "<F=2>\r\nFileN=b.jpg\r\nC=after it\r\n");
  EXPECT_EQ(ImportGfiFile(document_, file), 1);
  ASSERT_EQ(document_.Count(), 2u);
  EXPECT_EQ(document_.GetItemPath(0), "\\\\server\\share\\x.jpg");
  EXPECT_EQ(document_.GetItemPath(1), "C:\\A\\b.jpg");
  EXPECT_EQ(document_.GetItemCaption(1), "after it");
}

// What the document holds after each kind of failed import, and what Load then makes of it.
TEST_F(GfiFileTest, DocumentAfterAFailedImport) {
  const std::string header = std::string(kMagic) + "<MAIN>\r\nT=Trip\r\nNu=1\r\n";
  const struct {
    const char* name;
    std::string text;
    bool cleared;
  } cases[] = {
      {"no '-' line", "just text\r\n<MAIN>\r\nNu=1\r\n<F=1>\r\nFileF=C:\\p.jpg\r\n", false},
      {"no '<' line", std::string(kMagic) + "Nu=1\r\n", false},
      {"first '<' not <M", std::string(kMagic) + "<X>\r\n<MAIN>\r\nNu=1\r\n<F=1>\r\nC=x\r\n",
       false},
      {"other '-' line", "--- GFI File Ver2.0 ---\r\n<MAIN>\r\nNu=1\r\n<F=1>\r\nC=x\r\n", true},
      {"ends in the header", header, true},
      {"no Nu", std::string(kMagic) + "<MAIN>\r\nT=Trip\r\n<F=1>\r\nC=x\r\n", true},
      {"Nu=0", std::string(kMagic) + "<MAIN>\r\nNu=0\r\n<F=1>\r\nC=x\r\n", true},
      {"ends after <F", header + "<F=1>\r\n", true},
      {"ends after <F, no CR LF", header + "<F=1>", true},
      {"last block only <F", header + "<F=1>\r\nC=a\r\n<F=2>\r\n", true},
  };
  for (const auto& c : cases) {
    const std::string file = Write(c.text);
    Fill();
    EXPECT_EQ(ImportGfiFile(document_, file), 0) << c.name;
    EXPECT_EQ(c.cleared ? Cleared() : Untouched(), true) << c.name;
    // Neither a GFI nor a Zel album.
    EXPECT_EQ(document_.Load(file), AlbumResult::kNotAnAlbum) << c.name;
  }
  EXPECT_EQ(ImportGfiFile(document_, "C:\\A\\missing.gfi"), 0);

  // One more line of any kind after the last "<F" line makes it a whole block.
  for (std::string_view more : {"C=a\r\n", "anything\r\n", "x"}) {
    const std::string file = Write(header + "<F=1>\r\n" + std::string(more));
    EXPECT_EQ(ImportGfiFile(document_, file), 1) << more;
    EXPECT_EQ(document_.Count(), 1u);
  }
  EXPECT_TRUE(notifier_.messages.empty());
}

// A Zel file is no GFI file: its magic makes a "-" line that is not the GFI magic.
TEST_F(GfiFileTest, ZelFileFailsTheImportAndLoadsAsZel) {
  const test::Bytes zel = test::WorkedExample();
  const std::string file = Write(std::string(zel.begin(), zel.end()), "album.zel");
  Fill();
  EXPECT_EQ(ImportGfiFile(document_, file), 0);
  EXPECT_TRUE(Cleared());
  EXPECT_EQ(document_.Load(file), AlbumResult::kDone);
  EXPECT_EQ(document_.GetTitle(), "Trip");
}

TEST_F(GfiFileTest, CoverPath) {
  std::string cover = "unchanged";
  EXPECT_EQ(ReadGfiCoverPath(Write(kThree), cover), 1);
  EXPECT_EQ(cover, "C:\\A\\p.jpg");

  const struct {
    const char* name;
    std::string text;
    int result;
    const char* cover;
  } cases[] = {
      {"G names no block",
       std::string(kMagic) + "<M>\r\nNu=1\r\nG=7\r\n<F=1>\r\nFileF=C:\\a.jpg\r\n", 0, ""},
      {"no Nu", std::string(kMagic) + "<M>\r\nG=1\r\n<F=1>\r\nFileF=C:\\a.jpg\r\n", 0, ""},
      {"cover without a path", std::string(kMagic) + "<M>\r\nNu=1\r\nG=1\r\n<F=1>\r\nC=a\r\n", 0,
       ""},
      {"first path line of the cover block",
       std::string(kMagic) + "<M>\r\nNu=2\r\nG=2\r\n<F=1>\r\nFileF=C:\\a.jpg\r\n<F=2>\r\nC=x\r\n"
                             "FileN=b.jpg\r\nFileF=C:\\c.jpg\r\n",
       1, "C:\\A\\b.jpg"},
      {"no G: block 0", std::string(kMagic) + "<M>\r\nNu=1\r\n<F=0>\r\nFileF=C:\\z.jpg", 1,
       "C:\\z.jpg"},
      {"not GFI", "plain text\r\n", 0, ""},
      {"not the magic", "--- other ---\r\n<M>\r\nNu=1\r\nG=1\r\n<F=1>\r\nFileF=C:\\a.jpg\r\n", 0,
       ""},
  };
  for (const auto& c : cases) {
    cover.clear();
    EXPECT_EQ(ReadGfiCoverPath(Write(c.text), cover), c.result) << c.name;
    EXPECT_EQ(cover, c.cover) << c.name;
  }
}

// Damaged files: lines longer than 255 bytes, no line ends at all, binary bytes, every cut of a
// good file. Every one ends quickly, without a message.
TEST_F(GfiFileTest, DamagedFilesEndCleanly) {
  const std::string longLine = "C=" + std::string(1000, 'c') + "\r\n";
  const std::string longPath = "FileN=" + std::string(300, 'p') + "\r\n";
  const std::string texts[] = {
      std::string(kMagic) + "<M>\r\nNu=1\r\n<F=1>\r\n" + longLine + longPath,
      std::string(kMagic) + "<M>\r\nNu=99999999999999999999\r\nG=-99999999999999\r\n<F=1>\r\nx",
      std::string(kMagic) + std::string(5000, '\n'),
      std::string(kMagic) + std::string("<M\0\r\nNu=1\r\n<F=1\0\r\n\0\r\n", 21),
  };
  for (const std::string& text : texts) {
    const std::string file = Write(text);
    // Only ending cleanly matters here, whatever was read.
    static_cast<void>(document_.Load(file));
    std::string cover;
    static_cast<void>(ReadGfiCoverPath(file, cover));
  }
  // Cut anywhere after the header, the import succeeds unless the last line is a "<" line.
  const std::size_t blocks = kThree.find("<F=1>");
  for (std::size_t cut = 0; cut <= kThree.size(); ++cut) {
    const std::string file = Write(kThree.substr(0, cut));
    const std::size_t lastLine = cut == 0 ? 0 : kThree.rfind('\n', cut - 2) + 1;
    const bool whole = cut > blocks && kThree[lastLine] != '<';
    EXPECT_EQ(ImportGfiFile(document_, file), whole ? 1 : 0) << cut;
  }
  EXPECT_TRUE(notifier_.messages.empty());
}

}  // namespace
}  // namespace zel
