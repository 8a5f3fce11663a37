#pragma once
// Logical palettes for palettised pixel formats (PFD_NEED_PALETTE). Modern displays offer
// none, but the calls work on any device context.

#include "platform/win32_types.h"

struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};

struct LOGPALETTE {
  WORD palVersion;     // 0x300
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];  // palNumEntries entries; allocate the record that long
};

// Bytes of a LOGPALETTE with n entries.
inline constexpr std::size_t LogPaletteBytes(std::size_t n) {
  return sizeof(LOGPALETTE) + (n > 0 ? n - 1 : 0) * sizeof(PALETTEENTRY);
}

// A logical palette holding a copy of the entries; null for no record, no entries, or more than 65536.
HPALETTE CreatePalette(const LOGPALETTE* palette);
// Selects a palette into the device context (as foreground unless forceBackground); returns the one selected before, null on failure.
HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL forceBackground);
// Maps the selected palette onto the display; the number of entries mapped, 0 with none selected.
UINT RealizePalette(HDC hdc);
// Makes the next RealizePalette map the palette afresh; FALSE for an unknown palette.
BOOL UnrealizeObject(HGDIOBJ object);
// Deletes a palette, which must not be selected; FALSE for an unknown object.
BOOL DeleteObject(HGDIOBJ object);
