// The picture hash: the finished picture's pixels as little-endian words, whatever the
// machine's byte order, so that a flight recorded on one machine checks on another.
#include <xxhash.h>

#include <bit>
#include <vector>

#include "flight/flight_file.h"
#include "image/pix16.h"

uint64_t PictureHash(const Pix16& picture) {
  const size_t pixels = static_cast<size_t>(picture.width) * picture.height;
  if (picture.next == nullptr || pixels == 0) return XXH3_64bits(nullptr, 0);
  if constexpr (std::endian::native == std::endian::little) {
    return XXH3_64bits(picture.next, pixels * sizeof(uint16_t));
  } else {
    std::vector<unsigned char> bytes(pixels * 2);
    for (size_t i = 0; i < pixels; ++i) {
      bytes[2 * i] = static_cast<unsigned char>(picture.next[i] & 0xff);
      bytes[2 * i + 1] = static_cast<unsigned char>(picture.next[i] >> 8);
    }
    return XXH3_64bits(bytes.data(), bytes.size());
  }
}
