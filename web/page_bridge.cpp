/*
 * Carries plain text, counters and pixels between the C++ program and the page's script. The EM_JS
 * bodies run as JavaScript and work on objects held on Module: a state record of counters and one
 * slot for an offered flight. Strings coming in are copied onto the program's heap by the script
 * side, then turned into std::string and freed by Take.
 */
#include "web/page_bridge.h"

#include <emscripten.h>

#include <cstdlib>

#include "web/page.h"

namespace {

// Strings come over as malloc'd UTF-8 copies that the program frees.
std::string Take(char* copy) {
  // JsTakeOffered returns 0 when the slot is empty, which becomes an empty string here.
  if (copy == nullptr) return {};
  std::string text(copy);
  std::free(copy);
  return text;
}

}  // namespace

EM_JS(void, JsNotice, (const char* text, int problem), {
  Module.zoomscapeNotice(UTF8ToString(text), problem != 0);
});

EM_JS(void, JsFramePresented, (unsigned cycles), {
  const s = Module.zoomscapeState;
  s.frames += 1;
  s.cycles = cycles;
  if (s.firstFrameMs === null) s.firstFrameMs = performance.now();
});

// Wasm hands 32-bit integers over as signed, so seed 4294967295 arrives as -1; >>> 0 restores it.
EM_JS(void, JsBuild, (unsigned seed, int w, int h), {
  const s = Module.zoomscapeState;
  s.seed = seed >>> 0;
  s.picture = w + 'x' + h;
  s.builds += 1;
});

// slice copies the pixels out of the heap, so the caller may free its buffer on return.
EM_JS(void, JsFrameShot, (const unsigned char* rgba, int w, int h), {
  Module.zoomscapeSaveFrame(HEAPU8.slice(rgba, rgba + w * h * 4), w, h);
});

// The fragment as it stands; the program reads it, nothing of it is evaluated.
EM_JS(char*, JsFragment, (), {
  const text = location.hash.slice(1);
  const size = lengthBytesUTF8(text) + 1;
  const copy = _malloc(size);
  stringToUTF8(text, copy, size);
  return copy;
});

// Reading part 2 empties the slot, so it must be asked for last.
EM_JS(char*, JsTakeOffered, (int part), {
  const o = Module.zoomscapeOffered;
  if (!o) return 0;
  const text = [o.text, o.from, o.problem][part] || "";
  if (part == 2) Module.zoomscapeOffered = null;
  const size = lengthBytesUTF8(text) + 1;
  const copy = _malloc(size);
  stringToUTF8(text, copy, size);
  return copy;
});

EM_JS(int, JsOfferWaiting, (), { return Module.zoomscapeOffered ? 1 : 0; });

void ShowNotice(const std::string& text) { JsNotice(text.c_str(), 0); }
void ShowProblem(const std::string& text) { JsNotice(text.c_str(), 1); }

void NoteFramePresented(uint32_t cycles) { JsFramePresented(cycles); }
void NoteBuild(uint32_t seed, int w, int h) { JsBuild(seed, w, h); }
void SaveFrameShot(const unsigned char* rgba, int w, int h) { JsFrameShot(rgba, w, h); }

bool ParseSeed(const std::string& text, uint32_t* seed) {
  // Ten digits at most keep the sum far below 64-bit overflow; 4294967296 passes the loop and is
  // refused after it.
  if (text.empty() || text.size() > 10) return false;
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value > 0xFFFFFFFFull) return false;
  *seed = static_cast<uint32_t>(value);
  return true;
}

bool SeedInAddress(uint32_t* seed, std::string* problem) {
  const std::string fragment = Take(JsFragment());
  // The fragment holds one item: "seed=N" or the script's own "flight=...".
  if (fragment.rfind("seed=", 0) != 0) return false;
  const std::string value = fragment.substr(5);
  // On failure *seed keeps the caller's value.
  if (!ParseSeed(value, seed)) {
    *problem = "the address's seed is not a number from 0 to 4294967295: a seed from the clock instead";
  }
  return true;
}

bool TakeOffered(std::string* text, std::string* from, std::string* problem) {
  if (!JsOfferWaiting()) return false;
  *text = Take(JsTakeOffered(0));
  *from = Take(JsTakeOffered(1));
  *problem = Take(JsTakeOffered(2));
  return true;
}
