/*
 * Builds and tears down an in-memory raster. The short Create picks standard masks and a
 * 4-byte-aligned pitch, then hands over to the long Create, which checks the format, obtains a
 * grey palette if there are no masks, and borrows or allocates the pixels. Fields are filled in
 * only after the last check and allocation have passed, so a refusal leaves the state Destroy
 * produced. Refusals go through one helper into the shared record.
 */
#include "image/image0.h"

#include <cstdlib>
#include <limits>

namespace {

constexpr const char* kClass = "Image0";

// The row length without any 32-bit wrap: a width of 2^30 pixels at 16 bits is 2 GiB, not 0.
uint64_t WidePitch(uint32_t width, uint32_t bpp, uint32_t align) {
  // Bits round up to whole bytes, then bytes to the alignment: 10 pixels at 1 bit give 2 bytes,
  // and with align 4 the remainder 2 adds 2 more, giving 4. The mask test works only for powers of
  // two.
  uint64_t d = (static_cast<uint64_t>(width) * bpp + 7) / 8;
  if (align > 1 && (d & (align - 1)) != 0) d = d + align - (d & (align - 1));
  return d;
}

int Refuse(ErrorCode code, const char* method, const char* message) {
  Image0Errors().Report(code, kClass, method, message);
  return 0;
}

bool MasksOverlap(const ImageFormat& f) {
  const uint32_t m[] = {f.aMask, f.rMask, f.gMask, f.bMask};
  for (int a = 0; a < 4; ++a) {
    for (int b = a + 1; b < 4; ++b) {
      if (m[a] & m[b]) return true;
    }
  }
  return false;
}

bool MasksBeyondBpp(const ImageFormat& f) {
  // Shifting a 32-bit value by 32 is undefined, and at that depth no mask can reach too far.
  if (f.bpp >= 32) return false;
  const uint32_t all = f.aMask | f.rMask | f.gMask | f.bMask;
  return (all >> f.bpp) != 0;
}

}  // namespace

ErrorRecord& Image0Errors() {
  static ErrorRecord record;
  return record;
}

uint32_t MinPitch(uint32_t width, uint32_t bpp, uint32_t align) {
  const uint64_t d = WidePitch(width, bpp, align);
  return d > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                  : static_cast<uint32_t>(d);
}

int Image0::Create(uint32_t w, uint32_t h, uint32_t rowBytes, const ImageFormat& f, void* store) {
  Destroy();
  if (f.bpp == 0 || f.bpp > 32) return Refuse(UNSUPPORTED, "Create", "bits per pixel");
  // Only the unaligned byte count is demanded, so a caller may use any padding.
  if (rowBytes < WidePitch(w, f.bpp, 1)) return Refuse(INVALIDARG, "Create", "pitch too small");

  uint32_t* ramp = nullptr;
  if (f.aMask | f.rMask | f.gMask | f.bMask) {
    if (MasksOverlap(f)) return Refuse(INVALIDARG, "Create", "argb masks overlap");
    if (MasksBeyondBpp(f)) return Refuse(INVALIDARG, "Create", "wrong argb masks for bpp");
  } else {
    if (f.bpp > 8) return Refuse(UNSUPPORTED, "Create", "palettized image bpp");
    const uint32_t count = 1u << f.bpp;
    // Held in a local until everything has succeeded; the later failure path must free it itself,
    // because Destroy cannot see it.
    ramp = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * count));
    if (ramp == nullptr) return Refuse(MEMORY, "Create", "palette not allocated");
    GrayPalette(ramp, count);
  }

  if (store != nullptr) {
    pixels = static_cast<uint8_t*>(store);
    ownsPixels = false;
  } else {
    // 32-bit rows times 32-bit rows fit in 64 bits; where size_t is narrower the product
    // may not, and a store that cannot be counted is one that cannot be obtained.
    const uint64_t bytes = static_cast<uint64_t>(rowBytes) * h;
    void* obtained = nullptr;
    if (bytes <= std::numeric_limits<size_t>::max()) {
      // malloc(0) may return null, which would look like a failure, so an empty picture still asks
      // for one byte.
      obtained = std::malloc(bytes != 0 ? static_cast<size_t>(bytes) : 1);
    }
    if (obtained == nullptr) {
      std::free(ramp);
      return Refuse(MEMORY, "Create", "pixels not allocated");
    }
    pixels = static_cast<uint8_t*>(obtained);
    ownsPixels = true;
  }
  palette = ramp;
  width = w;
  height = h;
  pitch = rowBytes;
  format = f;
  return 1;
}

int Image0::Create(uint32_t w, uint32_t h, uint32_t bpp) {
  ImageFormat f;
  f.bpp = bpp;
  switch (bpp) {
    case 1: case 2: case 4: case 8:
      break;
    case 16:
      f.aMask = 0x8000; f.rMask = 0x7C00; f.gMask = 0x03E0; f.bMask = 0x001F;
      break;
    case 24:
      f.rMask = 0xFF0000; f.gMask = 0x00FF00; f.bMask = 0x0000FF;
      break;
    case 32:
      f.aMask = 0xFF000000; f.rMask = 0xFF0000; f.gMask = 0x00FF00; f.bMask = 0x0000FF;
      break;
    default:
      // This path never reaches the long Create, so the previous picture has to be released here.
      Destroy();
      return Refuse(UNSUPPORTED, "Create", "bits per pixel");
  }
  const uint64_t rowBytes = WidePitch(w, bpp, 4);
  if (rowBytes > std::numeric_limits<uint32_t>::max()) {
    // A row this long cannot be described, so its store cannot be had either.
    Destroy();
    return Refuse(MEMORY, "Create", "pixels not allocated");
  }
  return Create(w, h, static_cast<uint32_t>(rowBytes), f, nullptr);
}

int Image0::GrayPalette(uint32_t* entries, uint32_t count) {
  if (entries == nullptr) return Refuse(INVALIDARG, "GrayPalette", "no palette");
  for (uint32_t i = 0; i < count; ++i) {
    // Four entries give 0, 85, 170 and 255, each repeated in the three low bytes with the top byte
    // left 0. A count of 1 would divide by zero, hence the test.
    const uint32_t a = count > 1 ? i * 255 / (count - 1) : 0;
    entries[i] = a + a * 256 + a * 65536;
  }
  return 1;
}

void Image0::Destroy() {
  // A borrowed store is left alone, while the palette is always this object's own. Clearing the
  // pointers makes a repeated call harmless.
  if (ownsPixels) std::free(pixels);
  std::free(palette);
  pixels = nullptr;
  palette = nullptr;
  ownsPixels = false;
  width = 0;
  height = 0;
}
