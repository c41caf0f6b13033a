/*
 * Finds the drive letters an opened album's missing pictures need but that stand for no folder
 * here, asks about each one once, and maps and remembers the folder the user picks.
 * AskForUnmappedDrives runs the whole flow. UnmappedDrivesOfMissingPictures supplies the letters,
 * and MissingOn counts the pictures for the question built by MakeDriveQuestion. GuessDriveFolder
 * seeds the directory picker, and MapAndRememberDrive applies the choice. The caller's `declined`
 * set carries over between calls so that a letter the user turned down is skipped later.
 */
#include "app/drive_question.h"

#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <memory>
#include <optional>

#include "album/picture_lookup.h"
#include "gui/browser_dialogs.h"
#include "gui/program_text.h"
#include "platform/drive_settings.h"
#include "platform/host.h"
#include "platform/path_routines.h"

namespace zel::app {
namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

QString Drive(char letter) { return QString(QLatin1Char(letter)) + QLatin1Char(':'); }

// The components of a full path after its drive, e.g. "photos", "trip.zel".
std::vector<std::string_view> AfterDrive(std::string_view fullPath) {
  std::vector<std::string_view> parts = platform::PathComponents(fullPath);
  // Drops the first component, the drive, so that only folder and file names remain to be matched
  // against the present path.
  if (!parts.empty()) parts.erase(parts.begin());
  return parts;
}

// True when the user chooses to pick the folder.
bool OffersToChoose(QWidget* owner, char letter, int missing) {
  const std::unique_ptr<QMessageBox> box = MakeDriveQuestion(owner, letter, missing);
  box->exec();
  // The default button is the one that chooses a folder, set in MakeDriveQuestion; any other
  // button, or none, counts as declining.
  return box->clickedButton() == box->defaultButton();
}

// How many of the album's missing pictures lie on `letter`.
int MissingOn(const ZelPictureDocument& album, char letter) {
  int count = 0;
  for (std::uint32_t i = 0; i < album.Count(); ++i) {
    const std::string path = LocateItemPicture(album, i);
    // `letter` arrives upper case, so the path's first character is upper-cased before the
    // comparison; only pictures whose file does not exist now are counted.
    if (!path.empty() && platform::ToUpperAscii(path.front()) == letter &&
        platform::GetAttributes(path) == platform::kInvalidAttributes) {
      ++count;
    }
  }
  return count;
}

}  // namespace

std::unique_ptr<QMessageBox> MakeDriveQuestion(QWidget* owner, char letter, int missing) {
  auto box = std::make_unique<QMessageBox>(
      QMessageBox::Question, Text("ドライブ %1 が見つかりません").arg(Drive(letter)),
      Text("このアルバムの画像 %1 枚はドライブ %2 にありますが、このコンピュータでは %2 に"
           "あたるフォルダが決まっていません。\n\n"
           "Windows で %2\\ だった中身を置いたフォルダを選ぶと、画像を読み込めます。"
           "選んだフォルダは次回からも使います。")
          .arg(missing)
          .arg(Drive(letter)),
      QMessageBox::NoButton, owner);
  // Plain text, so that nothing in the message can be read as markup.
  box->setTextFormat(Qt::PlainText);
  QPushButton* choose = box->addButton(Text("フォルダを選ぶ..."), QMessageBox::AcceptRole);
  box->addButton(Text("選ばない"), QMessageBox::RejectRole);
  box->setDefaultButton(choose);
  return box;
}

std::vector<char> UnmappedDrivesOfMissingPictures(const ZelPictureDocument& album) {
  std::vector<char> letters;
  for (std::uint32_t i = 0; i < album.Count(); ++i) {
    const std::string path = LocateItemPicture(album, i);
    // Full paths: a drive letter and ':' (a network path has no letter to map).
    if (path.size() < 2 || path[1] != ':' || !platform::IsAsciiLetter(path[0])) continue;
    const char letter = platform::ToUpperAscii(path[0]);
    // A letter that DriveRoot already resolves stands for a folder here and needs no question.
    if (platform::DriveRoot(letter)) continue;
    // A linear search is enough for at most 26 letters, and it keeps the order in which the items
    // first name each letter.
    if (std::find(letters.begin(), letters.end(), letter) == letters.end()) {
      letters.push_back(letter);
    }
  }
  return letters;
}

std::string GuessDriveFolder(char letter, std::string_view recordedAlbumPath,
                             std::string_view presentAlbumPath) {
  // The fallback whenever the recorded path cannot be matched: the folder the album is in now.
  std::string folder(platform::DirectoryPart(presentAlbumPath));
  if (recordedAlbumPath.empty() || platform::ToUpperAscii(recordedAlbumPath.front()) != letter) {
    return folder;
  }
  const std::vector<std::string_view> recorded = AfterDrive(recordedAlbumPath);
  std::vector<std::string_view> present = platform::PathComponents(presentAlbumPath);
  // The recorded path's folders must all end the present path, as Windows compares names.
  if (recorded.empty() || present.size() <= recorded.size()) return folder;
  for (std::size_t i = 1; i <= recorded.size(); ++i) {
    if (!platform::EqualIgnoringAsciiCase(recorded[recorded.size() - i],
                                          present[present.size() - i])) {
      return folder;
    }
  }
  // Example: recorded C:\photos\trip.zel gives ["photos","trip.zel"], and present
  // Z:\home\me\photos\trip.zel has five parts; the last two match, so three are kept and rebuilt
  // as Z:\home\me\. The present path must be longer than the recorded one, so at least its drive
  // remains.
  present.resize(present.size() - recorded.size());
  std::string guess;
  for (const std::string_view part : present) {
    guess += part;
    // Adding a separator after every part makes the guess end with one.
    platform::EnsureTrailingSeparator(guess);
  }
  return guess;
}

bool MapAndRememberDrive(QWidget* owner, char letter, std::string_view folder) {
  const std::optional<std::string> host = platform::HostPathOf(folder);
  // Without a folder on this machine, nothing is mapped and nothing is remembered.
  if (!host || !platform::MapDrive(letter, *host)) return false;
  const platform::DriveSettingsChange change = platform::RememberDrive(letter, *host);
  // The mapping already holds for this run, so a failure to remember it only warns, and the
  // function still returns true.
  if (change.result != platform::DriveSettingsResult::kDone) {
    QString text =
        Text("ドライブ %1 を %2 に割り当てましたが、次回のために覚えておけませんでした。")
            .arg(Drive(letter), QString::fromStdString(*host));
    // An error of 0 means there is no system message to add.
    if (change.error != 0) {
      text += Text("\n%1").arg(QString::fromStdString(platform::SystemErrorText(change.error)));
    }
    QMessageBox box(QMessageBox::Warning, Text("ドライブの割り当て"), text, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    box.exec();
  }
  return true;
}

bool AskForUnmappedDrives(QWidget* owner, const ZelPictureDocument& album,
                          std::set<char>& declined) {
  bool mapped = false;
  // The path the album saved as is compared with its present file name to guess the folder.
  const std::string_view recorded = album.GetSavedAsPath();
  for (const char letter : UnmappedDrivesOfMissingPictures(album)) {
    if (declined.contains(letter)) continue;
    // Each letter is asked for once, whatever the answer.
    declined.insert(letter);
    if (!OffersToChoose(owner, letter, MissingOn(album, letter))) continue;
    const std::string guess = GuessDriveFolder(letter, recorded, album.GetFileName());
    const std::optional<std::string> chosen = gui::ShowDirectoryPicker(owner, guess);
    if (chosen && MapAndRememberDrive(owner, letter, *chosen)) {
      // A mapped letter leaves `declined`, so only letters the user did not map stay excluded from
      // later calls.
      declined.erase(letter);
      mapped = true;
    }
  }
  return mapped;
}

}  // namespace zel::app
