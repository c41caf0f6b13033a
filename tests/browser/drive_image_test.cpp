/*
 * Checks DriveImageFor's choice of icon for a drive type and letter, including the types that get
 * no icon, where it returns nullopt.
 */
#include <gtest/gtest.h>

#include "browser/drive_list.h"

namespace zel::browser {
namespace {

using platform::DriveType;

// For removable drives the letter decides: A and B, in either case, give Floppy, while E gives
// Removable. A fixed drive is HardDisk even on A.
TEST(DriveImageFor, ChoosesTheIconOfTheDriveType) {
  EXPECT_EQ(DriveImageFor(DriveType::Removable, 'A'), DriveImage::Floppy);
  EXPECT_EQ(DriveImageFor(DriveType::Removable, 'b'), DriveImage::Floppy);
  EXPECT_EQ(DriveImageFor(DriveType::Removable, 'E'), DriveImage::Removable);
  EXPECT_EQ(DriveImageFor(DriveType::Fixed, 'A'), DriveImage::HardDisk);
  EXPECT_EQ(DriveImageFor(DriveType::Remote, 'N'), DriveImage::Network);
  EXPECT_EQ(DriveImageFor(DriveType::CdRom, 'Q'), DriveImage::CdRom);
  EXPECT_EQ(DriveImageFor(DriveType::RamDisk, 'R'), DriveImage::RamDisk);
  EXPECT_EQ(DriveImageFor(DriveType::Unknown, 'C'), std::nullopt);
  EXPECT_EQ(DriveImageFor(DriveType::NoRootDir, 'C'), std::nullopt);
}

}  // namespace
}  // namespace zel::browser
