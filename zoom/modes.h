#pragma once
// The user's choices that the zoom engine keeps beside the settings record. Scoped, because
// the plain names (NONE, LINEAR) are taken by other enumerations of the program.

enum class SyncMode : int { NONE = 0, CLOCK = 1, CHRONO = 2, VBLANK = 3 };
enum class SteerMode : int { LINEAR = 1, CURVED = 2 };
enum class FilterMode : int { NEAREST = 1, LINEAR = 2 };
enum class DetailLevel : int { LOW = 0, MEDIUM = 1, HIGH = 2 };
// How a build spreads a cycle over its frames. DETAIL: a strip of rows by the speed per
// frame and a tile per upload frame, so a taller picture takes more frames per doubling (the
// detail levels' pace). SCREEN: a cycle of about the frames of the 768x512 picture at any
// size, its strips and upload frames growing with the picture instead.
enum class PaceMode : int { DETAIL = 0, SCREEN = 1 };
