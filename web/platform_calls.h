#pragma once
// The page's side of the platform calls the engine makes: the pointer it reads, the frame
// it presents. Set by the page, read through the platform layer's usual calls.

// The pointer on the canvas in drawing-buffer pixels (CSS pixels times the pixel ratio).
void SetPagePointer(int x, int y);

// Called in the next buffer swap, once the frame is drawn and before the browser shows it
// (and clears it): the only moment its pixels can be read.
void SetBeforePresent(void (*call)());

// Returns at the browser's next animation frame; the page runs nothing meanwhile.
extern "C" void WaitForAnimationFrame();
