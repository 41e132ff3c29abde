// Run-time resolution of the optional console operations (optional.h). Each
// is looked up in kernel32 once, on its first call.
#define CELLUA_OPTIONAL_REAL_NAMES
#include "platform/platform.h"

namespace {

// The address of kernel32's export `name`, or null when it has none. The
// detour through a parameterless function type is the conversion that
// -Wcast-function-type accepts.
template <typename Function>
Function Resolve(const char *name) {
  HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
  FARPROC address = kernel32 ? GetProcAddress(kernel32, name) : nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

BOOL NotImplemented() {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}

}  // namespace

BOOL WINAPI OptionalGetConsoleScreenBufferInfoEx(HANDLE output, PCONSOLE_SCREEN_BUFFER_INFOEX info) {
  static const auto real = Resolve<decltype(&GetConsoleScreenBufferInfoEx)>("GetConsoleScreenBufferInfoEx");
  return real ? real(output, info) : NotImplemented();
}

BOOL WINAPI OptionalSetConsoleScreenBufferInfoEx(HANDLE output, PCONSOLE_SCREEN_BUFFER_INFOEX info) {
  static const auto real = Resolve<decltype(&SetConsoleScreenBufferInfoEx)>("SetConsoleScreenBufferInfoEx");
  return real ? real(output, info) : NotImplemented();
}

BOOL WINAPI OptionalGetCurrentConsoleFont(HANDLE output, BOOL maximum_window, PCONSOLE_FONT_INFO info) {
  static const auto real = Resolve<decltype(&GetCurrentConsoleFont)>("GetCurrentConsoleFont");
  return real ? real(output, maximum_window, info) : NotImplemented();
}

BOOL WINAPI OptionalGetConsoleHistoryInfo(PCONSOLE_HISTORY_INFO info) {
  static const auto real = Resolve<decltype(&GetConsoleHistoryInfo)>("GetConsoleHistoryInfo");
  return real ? real(info) : NotImplemented();
}

BOOL WINAPI OptionalSetConsoleHistoryInfo(PCONSOLE_HISTORY_INFO info) {
  static const auto real = Resolve<decltype(&SetConsoleHistoryInfo)>("SetConsoleHistoryInfo");
  return real ? real(info) : NotImplemented();
}

BOOL WINAPI OptionalGetConsoleSelectionInfo(PCONSOLE_SELECTION_INFO info) {
  static const auto real = Resolve<decltype(&GetConsoleSelectionInfo)>("GetConsoleSelectionInfo");
  return real ? real(info) : NotImplemented();
}

// A title call reports failure as a length of 0.
DWORD WINAPI OptionalGetConsoleOriginalTitleA(LPSTR title, DWORD size) {
  static const auto real = Resolve<decltype(&GetConsoleOriginalTitleA)>("GetConsoleOriginalTitleA");
  return real ? real(title, size) : NotImplemented();
}
