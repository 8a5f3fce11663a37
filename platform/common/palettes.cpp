// Logical palettes, shared by both backends. No display here is palettised, so realising
// a palette maps it for the program's own bookkeeping only.

#include <algorithm>

#include "platform/common/core.h"
#include "platform/common/core_state.h"

namespace core {
namespace {

std::vector<std::unique_ptr<PlatformPalette>>& Palettes() {
  // Never destroyed, as the core's state.
  static auto* palettes = new std::vector<std::unique_ptr<PlatformPalette>>;
  return *palettes;
}

// Compares addresses without reading through the pointer, so a handle already deleted can be asked
// about; null matches no owned palette.
PlatformPalette* Known(const void* object) {
  for (const auto& owned : Palettes())
    if (owned.get() == object) return owned.get();
  return nullptr;
}

bool Selected(HPALETTE palette) {
  if (State().screenDC.palette == palette) return true;
  for (HWND w : State().order)
    if (w->dc.palette == palette) return true;
  return false;
}

}  // namespace

void ResetPalettes() { Palettes().clear(); }

int LivePalettes() { return static_cast<int>(Palettes().size()); }

}  // namespace core

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  // An empty palette is refused before anything is logged.
  if (palette == nullptr || palette->palNumEntries == 0) return nullptr;
  core::Backend().Note("CreatePalette", std::to_string(palette->palNumEntries));
  auto owned = std::make_unique<PlatformPalette>();
  // LOGPALETTE ends in an open array: the caller must supply palNumEntries entries there. They are
  // copied, so its memory may go afterwards.
  owned->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  core::Palettes().push_back(std::move(owned));
  // Growing the vector moves only the owning pointers; the palette keeps its address, so handles
  // given out earlier stay valid.
  return core::Palettes().back().get();
}

HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL forceBackground) {
  // Null is not a known palette either, so this call cannot be used to leave a device context
  // without one.
  if (hdc == nullptr || core::Known(palette) == nullptr) return nullptr;
  core::Backend().Note("SelectPalette", forceBackground ? "bg" : "fg");
  HPALETTE old = hdc->palette;
  hdc->palette = palette;
  // Null here means that nothing was selected before, though a refused call answers the same.
  return old;
}

UINT RealizePalette(HDC hdc) {
  core::Backend().Note("RealizePalette", "");
  if (hdc == nullptr || hdc->palette == nullptr) return 0;
  hdc->palette->realized = true;
  // The whole size is answered each time, realised before or not: 256 entries give 256.
  return static_cast<UINT>(hdc->palette->entries.size());
}

BOOL UnrealizeObject(HGDIOBJ object) {
  PlatformPalette* palette = core::Known(object);
  if (palette == nullptr) return FALSE;
  core::Backend().Note("UnrealizeObject", "");
  palette->realized = false;
  return TRUE;
}

BOOL DeleteObject(HGDIOBJ object) {
  PlatformPalette* palette = core::Known(object);
  if (palette == nullptr) return FALSE;
  core::Backend().Note("DeleteObject", "");
  if (core::Selected(palette)) {
    // A palette still selected would leave its device context pointing at nothing.
    if (core::State().screenDC.palette == palette) core::State().screenDC.palette = nullptr;
    for (HWND w : core::State().order)
      if (w->dc.palette == palette) w->dc.palette = nullptr;
  }
  // This frees the palette, so the contexts had to be cleared first; a second delete finds nothing
  // and answers FALSE.
  std::erase_if(core::Palettes(), [palette](const auto& owned) { return owned.get() == palette; });
  return TRUE;
}

