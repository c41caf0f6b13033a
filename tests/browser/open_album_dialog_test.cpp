// The open-album dialog on temporary drives: the album list, the cover preview, the placement.
#include "browser/open_album_dialog.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>

#include "album/zel_document.h"
#include "gui/dialog_builder.h"
#include "gui/templates/dialog_templates.h"
#include "platform/host.h"
#include "platform/path_routines.h"
#include "tests/browser/dialog_script.h"
#include "tests/testkit/temp_drive.h"

using zel::browser::test::WithModal;
using zel::gui::OpenAlbumState;
using zel::gui::ShowOpenAlbumDialog;
using zel::testkit::TempDrive;

namespace {

namespace ids = zel::gui::browser_dialog;
// Short names for the dialog's control ids, looked up with zel::gui::Control.
constexpr int kOpen = ids::kOpenButton;
constexpr int kClose = ids::kCloseButton;
constexpr int kPreviewBox = ids::kPreviewBox;

// An album whose cover is `cover` (a picture path, may be empty).
void WriteAlbum(const std::string& path, const std::string& title, const std::string& cover) {
  // QVERIFY and QCOMPARE in a void helper return just from the helper on failure; the failure is
  // still recorded and the calling test goes on.
  QVERIFY(zel::platform::CreateDirectoryChain(path));
  zel::ZelDocument album;
  album.SetTitle(title);
  // With an empty cover the album gets no items; otherwise the picture becomes item 0 and is
  // marked as the cover.
  if (!cover.empty()) {
    QVERIFY(album.AddItem(cover) != zel::ZelDocument::kNoItem);
    album.SetCoverIndex(0);
  }
  QCOMPARE(album.Save(path), zel::AlbumResult::kDone);
}

// A 24-bit BMP of one colour.
void WriteBmp(const TempDrive& drive, const std::string& relative, int width, int height,
              QColor colour) {
  // Format_RGB888 with the BMP writer gives a 24-bit file, written at the host path behind the
  // drive-relative name.
  QImage image(width, height, QImage::Format_RGB888);
  image.fill(colour);
  QVERIFY(image.save(QString::fromStdString(drive.HostPath(relative)), "BMP"));
}

QTreeWidget* AlbumList(QDialog& dialog) {
  return zel::gui::Control<QTreeWidget>(dialog, ids::kFileList);
}

QStringList Column(QDialog& dialog, int column) {
  QStringList texts;
  QTreeWidget* list = AlbumList(dialog);
  for (int i = 0; i < list->topLevelItemCount(); ++i) texts << list->topLevelItem(i)->text(column);
  return texts;
}

// Requires exactly one row with the exact name, then makes it current; the dialog reacts to that
// focus change, for example by updating the cover preview.
void Focus(QDialog& dialog, const QString& name) {
  const auto rows = AlbumList(dialog)->findItems(name, Qt::MatchExactly);
  QVERIFY2(rows.size() == 1, qPrintable(name));
  AlbumList(dialog)->setCurrentItem(rows.front());
}

// Top-left of the preview box in pixels, from dialog point 60,160; the pixel checks add offsets
// inside the 90 by 90 placement area.
QPoint PreviewCorner(QDialog& dialog) { return zel::gui::MapDialogPoint(dialog, 60, 160); }

}  // namespace

class OpenAlbumDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void coverPlacementFitsTheBox() {
    // A 400x300 cover scales to width 90 and height 300*90/400 = 67, kept at the top rather than
    // centred vertically.
    QCOMPARE(zel::browser::PlaceCoverPreview(400, 300), QRect(0, 0, 90, 67));
    // A tall cover gets height 90 and width 67, shifted right by (90-67)/2 = 11 to centre it.
    QCOMPARE(zel::browser::PlaceCoverPreview(300, 400), QRect(11, 0, 67, 90));
    QCOMPARE(zel::browser::PlaceCoverPreview(300, 300), QRect(0, 0, 90, 90));
    // Width 1*90/1000 rounds down to 0, placed at the centre 45.
    QCOMPARE(zel::browser::PlaceCoverPreview(1, 1000), QRect(45, 0, 0, 90));
    // A zero side gives an empty QRect.
    QCOMPARE(zel::browser::PlaceCoverPreview(0, 10), QRect());
  }

  // Of the folder's entries just the two album files are listed: the folder sub.zel, photo.jpg and
  // notes.zelx are left out, and OLD.ZEL shows the extension matches in any case. The second
  // column shows each album's title, empty for OLD.ZEL.
  void listsOnlyAlbumsWithTheirTitles() {
    TempDrive drive('C');
    drive.MakeDir("albums\\sub.zel");
    drive.WriteFile("albums\\photo.jpg", "x");
    drive.WriteFile("albums\\notes.zelx", "x");
    WriteAlbum("C:\\albums\\trip.zel", "\x97\xb7\x8d\x73", "");  // 旅行
    WriteAlbum("C:\\albums\\OLD.ZEL", "", "");
    OpenAlbumState state;
    state.path = "C:\\albums\\";
    const bool opened = WithModal(
        [&](QDialog& dialog) {
          QTreeWidget* list = AlbumList(dialog);
          QCOMPARE(list->columnCount(), 2);
          QCOMPARE(list->headerItem()->text(1), QString::fromUtf8(" Zelタイトル "));
          QCOMPARE(list->columnWidth(0), 150);
          QCOMPARE(list->columnWidth(1), 200);
          // One click on the name column sorts by name upward; unsigned byte order puts "OLD.ZEL"
          // before "trip.zel".
          list->header()->sectionClicked(0);
          QCOMPARE(Column(dialog, 0), (QStringList{"OLD.ZEL", "trip.zel"}));
          QCOMPARE(Column(dialog, 1), (QStringList{"", QString::fromUtf8("旅行")}));
          // Two clicks on the title column reach its second state, which puts the empty title
          // last.
          list->header()->sectionClicked(1);
          list->header()->sectionClicked(1);
          QCOMPARE(Column(dialog, 0), (QStringList{"trip.zel", "OLD.ZEL"}));
          // Open without a selected album keeps the dialog open.
          zel::gui::Control<QPushButton>(dialog, kOpen)->click();
          QVERIFY(dialog.isVisible());
          Focus(dialog, "trip.zel");
          // With an album focused, Open closes the dialog; the call returns true and state.path
          // holds the album's full path.
          zel::gui::Control<QPushButton>(dialog, kOpen)->click();
        },
        [&] { return ShowOpenAlbumDialog(nullptr, state); });
    QVERIFY(opened);
    QCOMPARE(state.path, std::string("C:\\albums\\trip.zel"));
  }

  // state.path starts empty, so the first listing comes from the current directory C:\a. Close
  // returns false but keeps the focused album in state.path; the second opening lists C:\a again
  // from that path, not from the new current directory, and Escape with nothing focused leaves
  // only the folder with its trailing backslash.
  void closeKeepsTheChoiceAndTheNextOpeningStartsThere() {
    TempDrive drive('C');
    WriteAlbum("C:\\a\\one.zel", "one", "");
    WriteAlbum("C:\\b\\two.zel", "two", "");
    QVERIFY(zel::platform::SetCurrentDirectory("C:\\a"));
    OpenAlbumState state;
    QWidget mainDialog;
    mainDialog.move(200, 150);
    mainDialog.show();
    QPoint firstPosition;
    bool opened = WithModal(
        [&](QDialog& dialog) {
          firstPosition = dialog.pos();
          QCOMPARE(Column(dialog, 0), QStringList{"one.zel"});
          Focus(dialog, "one.zel");
          zel::gui::Control<QPushButton>(dialog, kClose)->click();
        },
        [&] { return ShowOpenAlbumDialog(&mainDialog, state); });
    QVERIFY(!opened);
    QCOMPARE(state.path, std::string("C:\\a\\one.zel"));
    // The first opening sits 100,70 pixels from the parent frame's top-left corner.
    QCOMPARE(firstPosition, mainDialog.frameGeometry().topLeft() + QPoint(100, 70));

    // The dialog keeps its first place even when the main dialog has moved.
    mainDialog.move(400, 300);
    QVERIFY(zel::platform::SetCurrentDirectory("C:\\b"));
    opened = WithModal(
        [&](QDialog& dialog) {
          QCOMPARE(dialog.pos(), firstPosition);
          QCOMPARE(Column(dialog, 0), QStringList{"one.zel"});
          QTest::keyClick(&dialog, Qt::Key_Escape);
        },
        [&] { return ShowOpenAlbumDialog(&mainDialog, state); });
    QVERIFY(!opened);
    QCOMPARE(state.path, std::string("C:\\a\\"));
  }

  void focusedAlbumShowsItsCoverWhenThePreviewIsOn() {
    TempDrive drive('C');
    WriteBmp(drive, "wide.bmp", 400, 300, Qt::red);
    WriteBmp(drive, "tall.bmp", 300, 400, Qt::blue);
    WriteAlbum("C:\\wide.zel", "", "C:\\wide.bmp");
    WriteAlbum("C:\\tall.zel", "", "C:\\tall.bmp");
    WriteAlbum("C:\\none.zel", "", "");
    OpenAlbumState state;
    state.path = "C:\\";
    WithModal(
        [&](QDialog& dialog) {
          const QPoint corner = PreviewCorner(dialog);
          const auto pixel = [&](int x, int y) {
            return dialog.grab().toImage().pixelColor(corner + QPoint(x, y));
          };
          // Sampled before any album is focused, while the box shows nothing.
          const QColor background = pixel(45, 80);
          Focus(dialog, "wide.zel");
          QCOMPARE(pixel(45, 30), QColor(Qt::red));
          QCOMPARE(pixel(45, 80), background);  // below the 67 rows drawn
          Focus(dialog, "tall.zel");
          QCOMPARE(pixel(45, 80), QColor(Qt::blue));
          QCOMPARE(pixel(5, 45), background);  // left of the 11-pixel shift
          Focus(dialog, "none.zel");
          QCOMPARE(pixel(45, 45), background);
          // Switched off, the box is empty from the next focus change on.
          zel::gui::Control<QCheckBox>(dialog, kPreviewBox)->click();
          Focus(dialog, "wide.zel");
          QCOMPARE(pixel(45, 30), background);
          QTest::keyClick(&dialog, Qt::Key_Escape);
        },
        [&] { return ShowOpenAlbumDialog(nullptr, state); });
    // Closing after switching the preview off stores the setting and leaves no preview picture in
    // the state.
    QVERIFY(!state.showPreview);
    QVERIFY(state.preview.IsNull());

    // The next opening shows the box as it was left.
    WithModal(
        [&](QDialog& dialog) {
          QVERIFY(!zel::gui::Control<QCheckBox>(dialog, kPreviewBox)->isChecked());
          QTest::keyClick(&dialog, Qt::Key_Escape);
        },
        [&] { return ShowOpenAlbumDialog(nullptr, state); });
  }

  // Runs once with the preview on and once off. A click on the first row's title cell gives the
  // list the keyboard; each key then moves the current row, which must also be selected, and with
  // four rows PageDown and PageUp reach the ends. Typing b jumps by name to b1.zel, so Open yields
  // C:\b1.zel both times.
  void listKeepsTheKeyboardAndThePreviewFollows() {
    TempDrive drive('C');
    WriteBmp(drive, "red.bmp", 40, 30, Qt::red);
    WriteBmp(drive, "blue.bmp", 40, 30, Qt::blue);
    const std::pair<const char*, const char*> albums[] = {{"a1.zel", "C:\\red.bmp"},
                                                          {"a2.zel", "C:\\blue.bmp"},
                                                          {"b1.zel", "C:\\red.bmp"},
                                                          {"c1.zel", "C:\\blue.bmp"}};
    // Covers alternate red and blue in name order, so each single-row move changes the sampled
    // colour.
    for (const auto& [name, cover] : albums) WriteAlbum(std::string("C:\\") + name, "", cover);
    // The key pressed in the list, the album then focused and the colour of its cover.
    const struct {
      int key;  // 0: type "b"
      const char* album;
      Qt::GlobalColor cover;
    } steps[] = {
        {Qt::Key_Down, "a2.zel", Qt::blue},  {Qt::Key_Down, "b1.zel", Qt::red},
        {Qt::Key_Up, "a2.zel", Qt::blue},    {Qt::Key_End, "c1.zel", Qt::blue},
        {Qt::Key_Home, "a1.zel", Qt::red},   {Qt::Key_PageDown, "c1.zel", Qt::blue},
        {Qt::Key_PageUp, "a1.zel", Qt::red}, {0, "b1.zel", Qt::red},
    };
    for (const bool preview : {true, false}) {
      OpenAlbumState state;
      state.path = "C:\\";
      state.showPreview = preview;
      WithModal(
          [&](QDialog& dialog) {
            // The window must be active for the key clicks and the focusWidget checks to reach the
            // list.
            dialog.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            QTreeWidget* list = AlbumList(dialog);
            // Sorting by name fixes the row order a1, a2, b1, c1 that the steps assume.
            list->header()->sectionClicked(0);
            const QPoint corner = PreviewCorner(dialog);
            // Point 45,15 lies inside the 90x67 placement of a 40x30 cover, and is sampled before
            // any row is focused.
            const QColor background = dialog.grab().toImage().pixelColor(corner + QPoint(45, 15));
            const QTreeWidgetItem* first = list->topLevelItem(0);
            QCOMPARE(first->text(0), QString("a1.zel"));
            // On the title: typing still looks for names.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(first).center() + QPoint(60, 0));
            for (const auto& step : steps) {
              QCOMPARE(QApplication::focusWidget(), list);
              if (step.key == 0) {
                QTest::keyClicks(list, "b");
              } else {
                QTest::keyClick(list, static_cast<Qt::Key>(step.key));
              }
              QCOMPARE(list->currentItem()->text(0), QString(step.album));
              QVERIFY(list->currentItem()->isSelected());
              const QColor shown = dialog.grab().toImage().pixelColor(corner + QPoint(45, 15));
              // With the preview off, focusing an album must leave the box as it was.
              QCOMPARE(shown, preview ? QColor(step.cover) : background);
            }
            QCOMPARE(QApplication::focusWidget(), list);
            zel::gui::Control<QPushButton>(dialog, kOpen)->click();
          },
          [&] { return ShowOpenAlbumDialog(nullptr, state); });
      QCOMPARE(state.path, std::string("C:\\b1.zel"));
    }
  }

  // Each album holds the same half-red, half-blue picture with a different transform code; the
  // expected points show codes 0 and 5 keeping a wide, top-aligned box and codes 1 and 3 giving a
  // tall box with the halves stacked.
  void coverIsTurnedAsTheAlbumWantsIt() {
    TempDrive drive('C');
    // Red on the left, blue on the right: each turn puts the red half elsewhere.
    QImage halves(400, 300, QImage::Format_RGB888);
    halves.fill(Qt::blue);
    for (int y = 0; y < 300; ++y) {
      for (int x = 0; x < 200; ++x) halves.setPixelColor(x, y, Qt::red);
    }
    QVERIFY(halves.save(QString::fromStdString(drive.HostPath("halves.bmp")), "BMP"));
    const struct {
      const char* album;
      std::int32_t code;
      QPoint red;  // in the preview box
      QPoint blue;
    } cases[] = {
        {"plain.zel", 0, {20, 30}, {70, 30}},   // wide, at the top
        {"mirror.zel", 5, {70, 30}, {20, 30}},  // wide, halves swapped
        {"right.zel", 1, {45, 20}, {45, 70}},   // tall: the left half on top
        {"left.zel", 3, {45, 70}, {45, 20}},    // tall: the left half below
    };
    for (const auto& c : cases) {
      // ZelPictureDocument is the type used here to set the transform code of item 0 before it is
      // marked as the cover.
      zel::ZelPictureDocument album;
      QVERIFY(album.AddItem("C:\\halves.bmp") != zel::ZelDocument::kNoItem);
      QVERIFY(album.SetTransformCode(0, c.code));
      album.SetCoverIndex(0);
      QCOMPARE(album.Save(std::string("C:\\") + c.album), zel::AlbumResult::kDone);
    }
    OpenAlbumState state;
    state.path = "C:\\";
    WithModal(
        [&](QDialog& dialog) {
          const QPoint corner = PreviewCorner(dialog);
          for (const auto& c : cases) {
            Focus(dialog, c.album);
            const QImage shown = dialog.grab().toImage();
            QVERIFY2(shown.pixelColor(corner + c.red) == QColor(Qt::red), c.album);
            QVERIFY2(shown.pixelColor(corner + c.blue) == QColor(Qt::blue), c.album);
          }
          QTest::keyClick(&dialog, Qt::Key_Escape);
        },
        [&] { return ShowOpenAlbumDialog(nullptr, state); });
  }

  // Dropping an album file shows its folder's albums with none selected, and Escape then stores
  // that folder, not the dropped file, in state.path.
  void droppedAlbumMakesItsFolderCurrent() {
    TempDrive drive('C');
    WriteAlbum("C:\\x\\dropped.zel", "", "");
    OpenAlbumState state;
    state.path = "C:\\";
    WithModal(
        [&](QDialog& dialog) {
          // The drop uses the host path, while state.path uses the drive form with backslashes.
          zel::browser::test::Drop(dialog, drive.HostPath("x/dropped.zel"));
          QCOMPARE(Column(dialog, 0), QStringList{"dropped.zel"});
          QVERIFY(AlbumList(dialog)->selectedItems().isEmpty());
          QTest::keyClick(&dialog, Qt::Key_Escape);
        },
        [&] { return ShowOpenAlbumDialog(nullptr, state); });
    QCOMPARE(state.path, std::string("C:\\x\\"));
  }
};

QTEST_MAIN(OpenAlbumDialogTest)
#include "open_album_dialog_test.moc"
