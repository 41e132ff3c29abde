// Terminal input decoder: the bytes a terminal sends for keys, the mouse,
// focus and pastes, turned into the console input records Windows would give
// for the same actions.
//
// The decoder owns no file and reads no clock: the caller feeds it bytes with
// the time they arrived and ticks it when `MsUntilTick` says so, which is how
// a lone Escape is told from the start of an escape sequence. Everything it
// does is a function of those calls, so it can be tested and fuzzed alone.
//
// Conventions understood (sequences are written out in decoder.cpp, each
// named once):
//   - plain bytes: UTF-8 text (US layout keys, CP437 characters), C0
//     controls as Ctrl+letter, Tab, Enter, Backspace, Escape; ESC as Alt;
//   - CSI and SS3 keys of xterm, VT220, rxvt and the Linux console, with
//     xterm modifier parameters and xterm's modifyOtherKeys form;
//   - SGR mouse reports (and the older X10 and urxvt forms), focus reports,
//     bracketed paste;
//   - win32-input-mode key records and kitty keyboard protocol reports,
//     which carry real key releases;
//   - the reply to the kitty keyboard query (`TerminalReplies`); other
//     replies are dropped with the unknown sequences.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/keys.h"

namespace decoder {

using keys::KeyInfo;

// How long an incomplete sequence (a lone ESC above all) waits for more bytes
// before it is taken as it stands.
constexpr int kEscapeTimeoutMs = 25;
// A second press of the same button on the same cell within this time is a
// double click.
constexpr int kDoubleClickMs = 500;

// The kitty keyboard protocol's progressive-enhancement flags.
constexpr int kKittyDisambiguate = 1;
constexpr int kKittyReportEvents = 2;
constexpr int kKittyReportAlternates = 4;
constexpr int kKittyReportAllKeys = 8;
constexpr int kKittyReportText = 16;

// Terminals whose keys need telling apart from what others send the same
// bytes for. rxvt and st send the keypad's digit codes (SS3 p..y) for the
// keypad with Num Lock off; rxvt sends Shift+F3..F10 as VT220 F13..F20. All
// three send Backspace as DEL, so BS is Ctrl+Backspace there.
enum class Terminal { kOther, kXterm, kRxvt, kSt };

// Answers to queries the terminal layer sends, seen in the input stream.
struct TerminalReplies {
  int kittyFlags = -1;  // CSI ? flags u: the terminal speaks the kitty protocol
  // OSC 4 ; i ; rgb:...: ANSI palette slot i is 0xBBGGRR (-1: no answer).
  int32_t palette[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// The characters key records carry: code page 437 bytes (the default), or
// with `on` UTF-16 code units, for a console in code page 65001. For the
// whole process, as the code page is.
void SetUnicodeCharacters(bool on);

class Decoder {
 public:
  // Decodes `bytes`, which arrived at `nowMs`, appending records to `out`.
  // Bytes of a sequence that is not complete yet are kept for the next call.
  void Feed(std::string_view bytes, uint64_t nowMs, std::vector<INPUT_RECORD> &out);
  // Takes what has waited `kEscapeTimeoutMs` as it stands (a lone ESC becomes
  // the Escape key).
  void Tick(uint64_t nowMs, std::vector<INPUT_RECORD> &out);
  // Milliseconds until `Tick` has work, 0 when it has work now, -1 when it
  // needs no tick.
  int MsUntilTick(uint64_t nowMs) const;

  // Mouse positions are cells of the terminal; the records hold buffer
  // coordinates, offset by the window's top-left.
  void SetWindowOrigin(COORD origin) { origin_ = origin; }
  // The kitty flags the terminal was asked for. With event reporting on, a
  // key report without an event type is a press whose release follows on its
  // own, so none is made up.
  void SetKittyFlags(int flags) { kittyFlags_ = flags; }
  void SetTerminal(Terminal terminal) { terminal_ = terminal; }

  // Keys the kitty protocol reported pressed and not yet released.
  bool KeysDown() const { return !kittyDown_.empty(); }

  // Replies seen since the last call.
  TerminalReplies TakeReplies();

 private:
  struct Csi;
  enum class Skip { None, Csi, String };

  void Drain(bool flush, std::vector<INPUT_RECORD> &out);
  size_t ParseOne(std::string_view in, bool flush, std::vector<INPUT_RECORD> &out);
  size_t ParseText(std::string_view in, bool flush, std::vector<INPUT_RECORD> &out);
  size_t ParseEscape(std::string_view in, bool flush, bool allowAlt, std::vector<INPUT_RECORD> &out);
  size_t ParseCsi(std::string_view in, bool flush, std::vector<INPUT_RECORD> &out);
  size_t ParseLinuxFunctionKey(std::string_view in, size_t at, bool flush, std::vector<INPUT_RECORD> &out);
  size_t ParseX10Mouse(std::string_view in, size_t at, bool flush, std::vector<INPUT_RECORD> &out);
  size_t ParseSs3(std::string_view in, bool flush, std::vector<INPUT_RECORD> &out);
  size_t ParseString(std::string_view in, bool flush, std::vector<INPUT_RECORD> &out);
  size_t ParsePaste(std::string_view in, std::vector<INPUT_RECORD> &out);
  size_t SkipLong(std::string_view in);
  void StringReply(char introducer, std::string_view body);
  size_t AltKey(char c, std::vector<INPUT_RECORD> &out);

  void DispatchCsi(const Csi &csi, std::vector<INPUT_RECORD> &out);
  void CsiKeyLetter(const Csi &csi, std::vector<INPUT_RECORD> &out);
  void CsiBackTab(const Csi &csi, std::vector<INPUT_RECORD> &out);
  void CsiKeyTilde(const Csi &csi, std::vector<INPUT_RECORD> &out);
  void CsiKeyKitty(const Csi &csi, std::vector<INPUT_RECORD> &out);
  void CsiWin32Key(const Csi &csi, std::vector<INPUT_RECORD> &out);
  void CsiMouseSgr(const Csi &csi, std::vector<INPUT_RECORD> &out);
  void CsiMouseUrxvt(const Csi &csi, std::vector<INPUT_RECORD> &out);
  void CsiFocus(const Csi &csi, std::vector<INPUT_RECORD> &out);
  void CsiQueryReply(const Csi &csi, std::vector<INPUT_RECORD> &out);

  void CodeKey(uint32_t code, int shifted, int base, int modifiers, int eventType, int text,
               std::vector<INPUT_RECORD> &out);
  void Mouse(int code, int x, int y, bool release, std::vector<INPUT_RECORD> &out);
  void EmitKey(KEY_EVENT_RECORD key, int eventType, std::vector<INPUT_RECORD> &out);
  void NoteKittyEvent(uint32_t identity, int eventType);
  bool IsDown(WORD vk, bool enhanced) const;
  DWORD WithSides(DWORD state) const;
  DWORD ModifierKeyState(const KeyInfo &key, DWORD state, int eventType);
  void RxvtShiftedKey(int number, std::vector<INPUT_RECORD> &out);

  std::string pending_;
  uint64_t lastFeedMs_ = 0;
  uint64_t nowMs_ = 0;
  bool inPaste_ = false;
  bool pasteLastCr_ = false;
  Skip skipping_ = Skip::None;
  int kittyFlags_ = 0;
  Terminal terminal_ = Terminal::kOther;
  std::vector<uint32_t> kittyDown_;
  COORD origin_{0, 0};
  TerminalReplies replies_;

  // Mouse state: buttons held, the last cell, and the last press for double
  // clicks.
  DWORD buttons_ = 0;
  COORD mousePos_{-1, -1};
  DWORD lastPressButton_ = 0;
  COORD lastPressPos_{-1, -1};
  uint64_t lastPressMs_ = 0;
  bool lastPressWasDouble_ = false;
};

}  // namespace decoder
