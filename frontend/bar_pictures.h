#pragma once
// The button pictures built into the program: PNG files by command id (the build makes the table
// from frontend/bitmaps).
#include <cstddef>

namespace frontend {

struct BarPicture {
  int id;
  const unsigned char* png;
  size_t size;
};
extern const BarPicture kBarPictures[];
extern const int kBarPictureCount;

}  // namespace frontend
