// The renderer: turns the active screen buffer's window into the bytes one
// present writes to a VT terminal. It keeps a front grid (what the terminal
// shows), compares the window with it and writes only what differs, with
// coalesced attribute changes and the shortest cursor moves it finds. It
// does no I/O: the caller writes the bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace render {

// How a palette entry the script changed reaches the terminal. Entries left
// at their defaults always show as the terminal's own 16 ANSI colours.
enum class ColourMode {
  Palette,     // redefine the terminal's palette slot (OSC 4)
  TrueColour,  // paint the cells with the entry's RGB value
  Indexed256,  // paint the cells with the nearest of the 256 xterm colours
};

// What one present shows: the window of the active buffer and its state.
struct Frame {
  const CHAR_INFO *cells = nullptr;  // the window's top-left cell
  int stride = 0;                    // cells from one window row to the next
  int width = 0;
  int height = 0;
  const COLORREF *palette = nullptr;  // 16 entries
  uint16_t paletteChanged = 0;        // bit n: entry n differs from the default
  bool cursorVisible = false;
  int cursorX = 0;  // window-relative
  int cursorY = 0;
  DWORD cursorSize = 25;
  std::string_view title;
  // Changes whenever the cells may have changed; 0 when unknown. A frame
  // with the cells and version of the last present skips comparing them.
  uint64_t version = 0;
};

// A resolved colour: below 256 an index of the terminal's palette, else
// kRgb | 0xBBGGRR.
constexpr uint32_t kRgb = 0x1000000;

// What the terminal shows, as far as the renderer knows.
struct Screen {
  ColourMode mode = ColourMode::Palette;
  // What the terminal does beyond the common core of VT sequences.
  bool scrollSequences = true;  // SU and SD scroll it (the Linux console has neither)
  // The cells hold UTF-16 (code page 65001), not code page 437 bytes.
  bool unicode = false;
  bool backgroundErase = true;  // EL and ED erase in the pen's background (GNU screen
                                // erases in the default colours unless told "bce")
  int width = 0;
  int height = 0;
  // Each shown cell as glyph byte | attribute bits << 16 (blank cells with
  // their foreground cleared); kUnknown where the terminal's content is not
  // known.
  std::vector<uint32_t> front;
  // The window's cells as the last present saw them, to skip unchanged rows
  // without looking at each cell.
  std::vector<CHAR_INFO> shadow;
  const CHAR_INFO *shadowOf = nullptr;  // the cells and version `shadow` was taken from
  uint64_t shadowVersion = 0;
  bool repaintAll = true;
  std::vector<uint8_t> rowChanged;  // scratch: rows a present looks at

  // The terminal's current graphic rendition.
  bool penKnown = false;
  uint32_t penFg = 0;
  uint32_t penBg = 0;
  uint8_t penFlags = 0;  // kUnderline | kReverse

  // The terminal cursor. After the last column is written the terminal waits
  // to wrap (pendingWrap): the next glyph lands at the start of the next row.
  bool cursorKnown = false;
  bool pendingWrap = false;
  int cursorX = 0;
  int cursorY = 0;
  int cursorShown = -1;  // -1 unknown, 0 hidden, 1 shown
  int cursorShape = -1;  // DECSCUSR value last sent, -1 unknown

  uint32_t colourOf[16]{};  // the resolved colour of each attribute index
  bool coloursKnown = false;
  uint16_t slotsSet = 0;  // Palette mode: entries whose terminal slot we redefined
  COLORREF slots[16]{};
  // Each entry's slot as the terminal had it before we changed it (0xBBGGRR,
  // -1 unknown), from its answer to a query: what a reset brings back, for
  // terminals that reset to their theme or not at all.
  int32_t slotOriginal[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

  bool titleKnown = false;
  std::string title;  // the console title as last sent
};

constexpr uint32_t kUnknown = 0xFFFFFFFF;
constexpr uint8_t kUnderline = 1;
constexpr uint8_t kReverse = 2;

// Appends to `out` the bytes that make the terminal show `frame`, and
// records in `screen` what it then shows. Appends nothing when the terminal
// already shows the frame.
void Present(Screen &screen, const Frame &frame, std::string &out);

// Forgets what the terminal shows (after a resize, or when the terminal was
// given back and taken again): the next present redraws everything, and
// defines again or resets every palette slot it had redefined.
void Invalidate(Screen &screen);

// Appends OSC 4 defining ANSI palette slot `ansi` as `rgb` (0xBBGGRR).
void DefineSlot(int ansi, COLORREF rgb, std::string &out);
// Appends what gives entry `i`'s slot back: OSC 104 for it, then its
// original colour where the terminal told it.
void RestoreSlot(const Screen &screen, int i, std::string &out);

// The ANSI palette index (red bit 0, blue bit 2) of a console colour index
// (blue bit 0, red bit 2); the intensity bit stays bit 3.
inline int AnsiIndex(int i) { return ((i & 1) << 2) | (i & 2) | ((i & 4) >> 2) | (i & 8); }

// The xterm 256-colour index (16..255) nearest to an RGB value.
int Nearest256(COLORREF rgb);

// The title as the terminal gets it: CP437 glyphs in UTF-8, control
// characters left out.
std::string TerminalTitle(std::string_view title, bool unicode = false);

}  // namespace render
