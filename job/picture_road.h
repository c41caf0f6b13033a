// The work a picture's steps do, on one road. ProducePicture alone decides the steps: their
// texts, their order, where a stop request ends the picture and what a failure leaves. A road
// only does the work of each, so that every road shows the same steps, failures and stops.
#pragma once

#include "job/picture_pipeline.h"

namespace zel {

class PictureRoad {
 public:
  virtual ~PictureRoad() = default;

  // Each step answers false when the picture goes no further; `outcome` then says why, unless a
  // stop request ended it.
  virtual bool Load(PictureOutcome& outcome) = 0;
  // Known once the picture is loaded: the code it is turned by (its EXIF orientation may count).
  virtual int TransformCode() const = 0;
  virtual bool Transform(PictureOutcome& outcome) = 0;
  virtual bool Resize(PictureOutcome& outcome) = 0;
  // Sets outcome.outputPath to the file written or given up; true when it is written.
  virtual bool Save(PictureOutcome& outcome) = 0;
};

}  // namespace zel
