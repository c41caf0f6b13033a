/*
 * Fills a combo box with one item per mapped drive letter, each showing a style icon for its drive
 * type and carrying that type as item data. Refill walks the host's drive bit mask, DriveImageFor
 * picks an image from the type and letter, and DriveIcon turns that image into an icon.
 * SelectDriveOf later matches a path's first letter against the item texts.
 */
#include "browser/drive_list.h"

#include <QApplication>
#include <QStyle>

namespace zel::browser {
namespace {

// Several images share one standard icon: removable drives look like floppies, a disconnected
// network drive like a connected one, and a RAM disk like a hard disk.
QIcon DriveIcon(DriveImage image) {
  QStyle* style = QApplication::style();
  switch (image) {
    case DriveImage::Floppy:
    case DriveImage::Removable:
      return style->standardIcon(QStyle::SP_DriveFDIcon);
    case DriveImage::Network:
    case DriveImage::NetworkDisconnected:
      return style->standardIcon(QStyle::SP_DriveNetIcon);
    case DriveImage::CdRom:
      return style->standardIcon(QStyle::SP_DriveCDIcon);
    case DriveImage::HardDisk:
    case DriveImage::RamDisk:
      return style->standardIcon(QStyle::SP_DriveHDIcon);
  }
  return {};
}

// Only ASCII a to z change ('c' is 99, minus 32 gives 67, 'C'); every other byte, such as a CP932
// lead byte, passes through unchanged.
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

}  // namespace

std::optional<DriveImage> DriveImageFor(platform::DriveType type, char letter) {
  switch (type) {
    case platform::DriveType::Removable: {
      const char upper = UpperAscii(letter);
      return upper == 'A' || upper == 'B' ? DriveImage::Floppy : DriveImage::Removable;
    }
    case platform::DriveType::Fixed:
      return DriveImage::HardDisk;
    case platform::DriveType::Remote:
      return DriveImage::Network;
    case platform::DriveType::CdRom:
      return DriveImage::CdRom;
    case platform::DriveType::RamDisk:
      return DriveImage::RamDisk;
    case platform::DriveType::Unknown:
    case platform::DriveType::NoRootDir:
      break;
  }
  return std::nullopt;
}

DriveList::DriveList(QComboBox& control) : control_(control) {
  control_.setIconSize(QSize(16, 16));
  Refill();
}

void DriveList::Refill() {
  control_.clear();
  const std::uint32_t mask = platform::LogicalDriveMask();
  // Bit n of the mask stands for drive letter 'A' + n, so a mask of 0b101 gives "A:" and "C:". A
  // drive without an image still gets an item, with an empty icon.
  for (int n = 0; n < 26; ++n) {
    if (!(mask & (1u << n))) continue;
    const char letter = static_cast<char>('A' + n);
    const std::string name{letter, ':'};
    const platform::DriveType type = platform::GetDriveType(name + '\\');
    const auto image = DriveImageFor(type, letter);
    control_.addItem(image ? DriveIcon(*image) : QIcon(), QString::fromLatin1(name.c_str()),
                     static_cast<int>(type));
  }
}

std::string DriveList::SelectedText() const {
  return control_.currentIndex() < 0 ? std::string() : control_.currentText().toStdString();
}

void DriveList::SelectDriveOf(std::string_view path) {
  if (path.empty()) return;
  const char letter = UpperAscii(path.front());
  // The first item whose text starts with the upper-cased letter and ':' wins, so "c:\photos\"
  // selects "C:".
  for (int i = 0; i < control_.count(); ++i) {
    const QString text = control_.itemText(i);
    if (text.size() >= 2 && text[0] == QChar(letter) && text[1] == ':') {
      control_.setCurrentIndex(i);
      return;
    }
  }
}

}  // namespace zel::browser
