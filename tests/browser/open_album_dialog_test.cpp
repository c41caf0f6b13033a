// The open-album dialog on temporary drives: the album list, the cover preview, the placement.
#include "browser/open_album_dialog.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>

#include "album/zel_document.h"
#include "app/dialog_builder.h"
#include "platform/host.h"
#include "platform/path_routines.h"
#include "tests/browser/dialog_script.h"
#include "tests/testkit/temp_drive.h"

using zel::browser::OpenAlbumState;
using zel::browser::ShowOpenAlbumDialog;
using zel::browser::test::WithModal;
using zel::testkit::TempDrive;

namespace {

constexpr int kOpen = 1078;
constexpr int kClose = 2;
constexpr int kPreviewBox = 1002;

// An album whose cover is `cover` (a picture path, may be empty).
void WriteAlbum(const std::string& path, const std::string& title, const std::string& cover) {
  QVERIFY(zel::platform::CreateDirectoryChain(path));
  zel::ZelDocument album;
  album.SetTitle(title);
  if (!cover.empty()) {
    QVERIFY(album.AddItem(cover) != zel::ZelDocument::kNoItem);
    album.SetCoverIndex(0);
  }
  QCOMPARE(album.Save(path), zel::AlbumResult::kDone);
}

// A 24-bit BMP of one colour.
void WriteBmp(const TempDrive& drive, const std::string& relative, int width, int height,
              QColor colour) {
  QImage image(width, height, QImage::Format_RGB888);
  image.fill(colour);
  QVERIFY(image.save(QString::fromStdString(drive.HostPath(relative)), "BMP"));
}

QTreeWidget* AlbumList(QDialog& dialog) { return zel::app::Control<QTreeWidget>(dialog, 1051); }

QStringList Column(QDialog& dialog, int column) {
  QStringList texts;
  QTreeWidget* list = AlbumList(dialog);
  for (int i = 0; i < list->topLevelItemCount(); ++i) texts << list->topLevelItem(i)->text(column);
  return texts;
}

void Focus(QDialog& dialog, const QString& name) {
  const auto rows = AlbumList(dialog)->findItems(name, Qt::MatchExactly);
  QVERIFY2(rows.size() == 1, qPrintable(name));
  AlbumList(dialog)->setCurrentItem(rows.front());
}

QPoint PreviewCorner(QDialog& dialog) { return zel::app::MapDialogPoint(dialog, 60, 160); }

}  // namespace

class OpenAlbumDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void coverPlacementFitsTheBox() {
    QCOMPARE(zel::browser::PlaceCoverPreview(400, 300), QRect(0, 0, 90, 67));
    QCOMPARE(zel::browser::PlaceCoverPreview(300, 400), QRect(11, 0, 67, 90));
    QCOMPARE(zel::browser::PlaceCoverPreview(300, 300), QRect(0, 0, 90, 90));
    QCOMPARE(zel::browser::PlaceCoverPreview(1, 1000), QRect(45, 0, 0, 90));
    QCOMPARE(zel::browser::PlaceCoverPreview(0, 10), QRect());
  }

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
          list->header()->sectionClicked(0);
          QCOMPARE(Column(dialog, 0), (QStringList{"OLD.ZEL", "trip.zel"}));
          QCOMPARE(Column(dialog, 1), (QStringList{"", QString::fromUtf8("旅行")}));
          list->header()->sectionClicked(1);
          list->header()->sectionClicked(1);
          QCOMPARE(Column(dialog, 0), (QStringList{"trip.zel", "OLD.ZEL"}));
          // Open without a selected album keeps the dialog open.
          zel::app::Control<QPushButton>(dialog, kOpen)->click();
          QVERIFY(dialog.isVisible());
          Focus(dialog, "trip.zel");
          zel::app::Control<QPushButton>(dialog, kOpen)->click();
        },
        [&] { return ShowOpenAlbumDialog(nullptr, state); });
    QVERIFY(opened);
    QCOMPARE(state.path, std::string("C:\\albums\\trip.zel"));
  }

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
          zel::app::Control<QPushButton>(dialog, kClose)->click();
        },
        [&] { return ShowOpenAlbumDialog(&mainDialog, state); });
    QVERIFY(!opened);
    QCOMPARE(state.path, std::string("C:\\a\\one.zel"));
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
          zel::app::Control<QCheckBox>(dialog, kPreviewBox)->click();
          Focus(dialog, "wide.zel");
          QCOMPARE(pixel(45, 30), background);
          QTest::keyClick(&dialog, Qt::Key_Escape);
        },
        [&] { return ShowOpenAlbumDialog(nullptr, state); });
    QVERIFY(!state.showPreview);
    QVERIFY(state.preview.IsNull());

    // The next opening shows the box as it was left.
    WithModal(
        [&](QDialog& dialog) {
          QVERIFY(!zel::app::Control<QCheckBox>(dialog, kPreviewBox)->isChecked());
          QTest::keyClick(&dialog, Qt::Key_Escape);
        },
        [&] { return ShowOpenAlbumDialog(nullptr, state); });
  }

  void droppedAlbumMakesItsFolderCurrent() {
    TempDrive drive('C');
    WriteAlbum("C:\\x\\dropped.zel", "", "");
    OpenAlbumState state;
    state.path = "C:\\";
    WithModal(
        [&](QDialog& dialog) {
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
