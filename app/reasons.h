// Why something failed, in the desktop program's own Japanese words: a picture the job did not
// write, an album that could not be opened or saved, and the system's reason behind them.
#pragma once

#include <QString>
#include <string_view>

#include "album/album_result.h"
#include "imagein/load_result.h"
#include "imageout/write_result.h"
#include "job/batch_job.h"

namespace zel::app {

// The system's reason for a failed file operation (0: none given): the common ones in the
// program's words, any other in the system's own.
QString DescribeSystemError(int systemError);

// Why a picture could not be read, from the loader's answer.
QString DescribeLoadResult(LoadResult result);

// Why a picture file was not written, with the system's reason when it gave one.
QString DescribeWriteOutcome(const WriteOutcome& outcome);

// What became of a picture the job did not take to the end. A picture on a drive that this
// machine has not mapped is said to be so, not merely missing.
QString DescribePictureFailure(const FailedPicture& failure);

// Why the damaged metadata of a written picture was left out.
QString DescribeIgnoredMetadata(const IgnoredMetadata& ignored);

// Why an album could not be opened.
QString DescribeAlbumLoadFailure(AlbumResult result);

// Why a new album could not be saved, with the system's reason when it gave one.
QString DescribeAlbumSaveFailure(AlbumResult result, int systemError);

}  // namespace zel::app
