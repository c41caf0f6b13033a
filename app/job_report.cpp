/*
 * Builds the notice shown when a job ends. Its text has a count line, the output folder, what
 * became of the album, and then sections for pictures that failed, were written from damaged
 * files, or lost some metadata. The box lists at most kPicturesShownInReport pictures; when more
 * exist, the full list goes into the details. The icon follows from whether anything was written,
 * whether the job was stopped, and whether any fault occurred.
 */
#include "app/job_report.h"

#include <QStringList>
#include <limits>
#include <vector>

#include "app/reasons.h"
#include "gui/program_text.h"
#include "platform/host.h"

namespace zel::app {
namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// One picture of the source album and what became of it, on two lines.
QString PictureLine(std::uint32_t item, std::string_view path, const QString& what) {
  // item is zero-based, so item 0 is shown as picture 1.
  return Text("%1枚目  %2\n    %3").arg(item + 1).arg(gui::FromProgramText(path), what);
}

// The pictures that need a word, by kind: a heading and a line for each.
struct Section {
  QString heading;
  QStringList pictures;
};

std::vector<Section> PictureSections(const JobSummary& summary) {
  // Only kinds with at least one picture get a section, always in the order failures, damaged
  // files, missing metadata.
  std::vector<Section> sections;
  if (!summary.failures.empty()) {
    Section& failed = sections.emplace_back(Section{Text("書き込めなかった画像:"), {}});
    for (const FailedPicture& failure : summary.failures) {
      failed.pictures << PictureLine(failure.item, failure.path, DescribePictureFailure(failure));
    }
  }
  if (!summary.damaged.empty()) {
    Section& damaged = sections.emplace_back(
        Section{Text("壊れたファイルから書き込んだ画像（足りない部分は補いました）:"), {}});
    for (const DamagedPicture& picture : summary.damaged) {
      damaged.pictures << PictureLine(picture.item, picture.path,
                                      DescribeLoadResult(picture.loadResult));
    }
  }
  if (!summary.withoutMetadata.empty()) {
    Section& stripped =
        sections.emplace_back(Section{Text("メタデータの一部を除いて書き込んだ画像:"), {}});
    for (const PictureWithoutMetadata& picture : summary.withoutMetadata) {
      stripped.pictures << PictureLine(picture.item, picture.path,
                                       DescribeIgnoredMetadata(picture.ignored));
    }
  }
  return sections;
}

// The sections with at most `limit` pictures in all; the number left out.
int AppendSections(QStringList& lines, const std::vector<Section>& sections, int limit) {
  int shown = 0;
  int left = 0;
  for (const Section& section : sections) {
    // Once the limit is reached, the remaining sections are left out whole, headings included, and
    // their pictures are counted as left.
    if (shown >= limit) {
      left += section.pictures.size();
      continue;
    }
    lines << QString() << section.heading;
    for (const QString& picture : section.pictures) {
      // Example: with a limit of 5 and sections of 3 and 4 pictures, all 3 are shown, then 2 of
      // the second, and 2 are left out.
      if (shown < limit) {
        lines << picture;
        ++shown;
      } else {
        ++left;
      }
    }
  }
  return left;
}

QString OutputFolder(const JobSettings& settings) {
  // When FullPath gives no result, the output folder is shown as the settings hold it.
  return gui::FromProgramText(
      platform::FullPath(settings.outputDirectory).value_or(settings.outputDirectory));
}

}  // namespace

gui::Notice JobReport(const JobSummary& summary, const JobSettings& settings) {
  gui::Notice notice;
  notice.caption = Text("処理の結果");
  const bool nothingWritten = summary.saved == 0;
  QStringList lines;
  if (summary.stopped) {
    lines << Text("処理を中止しました。%1枚中%2枚の画像を書き込みました。")
                 .arg(summary.pictures)
                 .arg(summary.saved);
  } else if (nothingWritten) {
    lines << Text("画像を1枚も書き込めませんでした（%1枚中0枚）。").arg(summary.pictures);
  } else {
    lines << Text("%1枚中%2枚の画像を書き込みました。").arg(summary.pictures).arg(summary.saved);
  }
  lines << Text("出力フォルダ: %1").arg(OutputFolder(settings));
  const QString albumPath = gui::FromProgramText(summary.albumPath);
  if (summary.albumWritten) {
    lines << Text("アルバム: %1").arg(albumPath);
  } else if (!nothingWritten) {
    lines << Text("アルバム %1 を保存できませんでした: %2")
                 .arg(albumPath,
                      DescribeAlbumSaveFailure(summary.albumSave, summary.albumSaveError));
  } else {
    lines << Text("書き込んだ画像がないので、アルバムは作っていません。");
  }

  const std::vector<Section> sections = PictureSections(summary);
  QStringList all = lines;
  // With no limit nothing is left out, so `all` holds every picture for the details.
  AppendSections(all, sections, std::numeric_limits<int>::max());
  // Details are set only when the box text leaves pictures out.
  if (const int left = AppendSections(lines, sections, kPicturesShownInReport); left > 0) {
    lines << QString() << Text("ほか%1件は詳細に示します。").arg(left);
    notice.details = all.join(QLatin1Char('\n'));
  }
  notice.text = lines.join(QLatin1Char('\n'));

  const bool faultless = summary.failures.empty() && summary.damaged.empty() &&
                         summary.withoutMetadata.empty() && !summary.stopped &&
                         summary.albumWritten;
  // Critical only when nothing was written and the job was not stopped; a stopped job that wrote
  // nothing gets a warning.
  notice.icon = nothingWritten && !summary.stopped ? QMessageBox::Critical
                : faultless                        ? QMessageBox::Information
                                                   : QMessageBox::Warning;
  return notice;
}

}  // namespace zel::app
