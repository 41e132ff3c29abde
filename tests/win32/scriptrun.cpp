// Runs cellua.exe for a script test on a real Windows console, standing in
// for the POSIX headless console's test hooks:
//   CELLUA_INPUT   input records, written into the console input buffer
//                  (WriteConsoleInputA) as the script runs
//   CELLUA_SCREEN  the active screen buffer's window as text at exit
//   CELLUA_ATTRS   its attributes at exit
// The program runs as our debuggee, so its debugger output (what
// OutputDebugStringA writes) reaches us; it goes to CELLUA_DEBUG_LOG, or to
// standard error. The console must be there already (under Wine, run this
// on a terminal: tests/win32/pty-run.py) unless no input or dump is asked
// for.
//
//   scriptrun.exe PROGRAM.exe ARGS...     exits with the program's status
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/posix/cp437.h"
#include "tests/win32/records.h"

namespace {

FILE *DebugLog = stderr;

[[noreturn]] void Die(const char *what) {
  std::fprintf(DebugLog, "scriptrun: %s (error %lu)\n", what, GetLastError());
  std::exit(125);
}

// A Unix path as Wine names it on its drive for the root (Z:).
std::string WindowsPath(const char *path) {
  std::string s = path[0] == '/' ? std::string("Z:") + path : path;
  for (char &c : s)
    if (c == '/') c = '\\';
  return s;
}

// The command line of the program and its arguments, quoted where needed
// as the C runtime's parser reads it back (quoting every argument would
// spend the 32767 characters a command line may have sooner).
std::string CommandLine(int argc, char **argv) {
  std::string line;
  for (int i = 1; i < argc; i++) {
    std::string arg = i == 1 ? WindowsPath(argv[i]) : argv[i];
    if (i > 1) line += ' ';
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
      line += arg;
      continue;
    }
    line += '"';
    size_t slashes = 0;
    for (char c : arg) {
      if (c == '\\') {
        slashes++;
      } else {
        line.append(c == '"' ? 2 * slashes + 1 : slashes, '\\');
        slashes = 0;
        line += c;
      }
    }
    line.append(2 * slashes, '\\');
    line += '"';
  }
  return line;
}

std::string ReadDebugString(HANDLE process, const OUTPUT_DEBUG_STRING_INFO &info) {
  size_t unit = info.fUnicode ? 2 : 1;
  std::vector<char> bytes(size_t(info.nDebugStringLength) * unit);
  SIZE_T got = 0;
  ReadProcessMemory(process, info.lpDebugStringData, bytes.data(), bytes.size(), &got);
  std::string text;
  for (size_t i = 0; i + unit <= got; i += unit) {
    char c = bytes[i];
    if (c == 0 && (unit == 1 || bytes[i + 1] == 0)) break;
    text += c;
  }
  return text;
}

// A cell read with ReadConsoleOutputW under code page 65001, in UTF-8:
// control characters as their code page 437 pictures, as the headless
// console shows them.
void AppendUnicodeCell(std::string &row, WCHAR c) {
  if (c < 0x20 || c == 0x7F) {
    char glyph[4];
    row.append(glyph, cp437::GlyphUtf8((unsigned char)c, glyph));
    return;
  }
  uint32_t cp = c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c;
  if (cp < 0x80) {
    row += char(cp);
  } else if (cp < 0x800) {
    row += char(0xC0 | (cp >> 6));
    row += char(0x80 | (cp & 0x3F));
  } else {
    row += char(0xE0 | (cp >> 12));
    row += char(0x80 | ((cp >> 6) & 0x3F));
    row += char(0x80 | (cp & 0x3F));
  }
}

// The screen dump: each row of the window, its bytes shown as their code page
// 437 glyphs in UTF-8 (under CELLUA_CODEPAGE=65001 its characters), trailing
// spaces dropped.
bool DumpScreen(HANDLE screen, const char *screen_path, const char *attrs_path) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(screen, &info)) return false;
  SMALL_RECT window = info.srWindow;
  COORD size = {SHORT(window.Right - window.Left + 1), SHORT(window.Bottom - window.Top + 1)};
  std::vector<CHAR_INFO> cells(size_t(size.X) * size.Y);
  const char *codepage = std::getenv("CELLUA_CODEPAGE");
  bool unicode = codepage && std::strcmp(codepage, "65001") == 0;
  BOOL read = unicode ? ReadConsoleOutputW(screen, cells.data(), size, COORD{0, 0}, &window)
                      : ReadConsoleOutputA(screen, cells.data(), size, COORD{0, 0}, &window);
  if (!read) return false;
  std::string text, attrs;
  for (int y = 0; y < size.Y; y++) {
    std::string row;
    for (int x = 0; x < size.X; x++) {
      const CHAR_INFO &cell = cells[size_t(y) * size.X + x];
      char glyph[4];
      if (unicode)
        AppendUnicodeCell(row, cell.Char.UnicodeChar);
      else
        row.append(glyph, cp437::GlyphUtf8((unsigned char)cell.Char.AsciiChar, glyph));
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02X", cell.Attributes & 0xFF);
      attrs += hex;
    }
    row.erase(row.find_last_not_of(' ') + 1);
    text += row + '\n';
    attrs += '\n';
  }
  bool ok = true;
  for (auto [path, data] : {std::pair{screen_path, &text}, std::pair{attrs_path, &attrs}}) {
    if (!path || !*path) continue;
    FILE *f = std::fopen(path, "wb");
    ok = f && std::fwrite(data->data(), 1, data->size(), f) == data->size() && ok;
    if (f) std::fclose(f);
  }
  return ok;
}

HANDLE OpenConsole(const char *name, BOOL inherit) {
  SECURITY_ATTRIBUTES security = {sizeof security, nullptr, inherit};
  return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &security,
                     OPEN_EXISTING, 0, nullptr);
}

// On a console, the program's standard input and output are handles of
// the console input and of the buffer shown now, as Windows gives a console
// program. (Under Wine the standard handles that come from a terminal
// write to whichever buffer is active at the time, so they are not passed
// on.)
void GiveConsoleHandles(STARTUPINFOA *startup) {
  DWORD mode;
  if (!GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) return;
  startup->hStdInput = OpenConsole("CONIN$", TRUE);
  startup->hStdOutput = OpenConsole("CONOUT$", TRUE);
  startup->hStdError = GetStdHandle(STD_ERROR_HANDLE);
  if (startup->hStdInput == INVALID_HANDLE_VALUE || startup->hStdOutput == INVALID_HANDLE_VALUE)
    Die("cannot open the console");
  startup->dwFlags |= STARTF_USESTDHANDLES;
}

// CONOUT$ is the buffer the console shows. Without a console there is
// nothing to dump, as without the headless console.
void WriteDumps() {
  const char *screen_path = std::getenv("CELLUA_SCREEN");
  const char *attrs_path = std::getenv("CELLUA_ATTRS");
  if ((!screen_path || !*screen_path) && (!attrs_path || !*attrs_path)) return;
  DWORD mode;
  if (!GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) return;
  HANDLE screen = OpenConsole("CONOUT$", FALSE);
  if (screen == INVALID_HANDLE_VALUE || !DumpScreen(screen, screen_path, attrs_path))
    Die("cannot write the screen dump");
  CloseHandle(screen);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: scriptrun PROGRAM.exe ARGS...\n");
    return 125;
  }
  if (const char *path = std::getenv("CELLUA_DEBUG_LOG"); path && *path) {
    FILE *log = std::fopen(path, "wb");
    if (!log) Die("cannot write the debug log");
    DebugLog = log;
  }
  InputScript script;
  HANDLE input = INVALID_HANDLE_VALUE;
  if (const char *path = std::getenv("CELLUA_INPUT"); path && *path) {
    std::string error;
    if (!LoadInputScript(path, &script, &error)) {
      // As the headless console reports a bad record file.
      std::fprintf(DebugLog, "cellua: %s\n", error.c_str());
      return 1;
    }
    input = OpenConsole("CONIN$", FALSE);
    if (input == INVALID_HANDLE_VALUE) Die("no console input");
  }

  std::string command = CommandLine(argc, argv);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  GiveConsoleHandles(&startup);
  PROCESS_INFORMATION child = {};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, DEBUG_ONLY_THIS_PROCESS, nullptr,
                      nullptr, &startup, &child))
    Die("cannot start the program");

  InputFeeder feeder(input, &script);
  DWORD status = 125;
  for (bool running = true; running;) {
    DEBUG_EVENT event;
    if (!WaitForDebugEvent(&event, feeder.NextDelay())) {
      feeder.Feed();
      continue;
    }
    DWORD reply = DBG_CONTINUE;
    switch (event.dwDebugEventCode) {
      case OUTPUT_DEBUG_STRING_EVENT: {
        std::string text = ReadDebugString(child.hProcess, event.u.DebugString);
        std::fwrite(text.data(), 1, text.size(), DebugLog);
        std::fflush(DebugLog);
        break;
      }
      case EXCEPTION_DEBUG_EVENT:
        // Only the loader's breakpoint is ours: the program is loaded and
        // about to run, so the scripted input starts. The program handles
        // every other exception.
        if (event.u.Exception.ExceptionRecord.ExceptionCode == EXCEPTION_BREAKPOINT)
          feeder.Start();
        else
          reply = DBG_EXCEPTION_NOT_HANDLED;
        break;
      case CREATE_PROCESS_DEBUG_EVENT:
        if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
        break;
      case LOAD_DLL_DEBUG_EVENT:
        if (event.u.LoadDll.hFile) CloseHandle(event.u.LoadDll.hFile);
        break;
      case EXIT_PROCESS_DEBUG_EVENT:
        // The screen as the program leaves it, dumped before its handles
        // are closed, as the headless console dumps it at exit.
        WriteDumps();
        status = event.u.ExitProcess.dwExitCode;
        running = false;
        break;
    }
    ContinueDebugEvent(event.dwProcessId, event.dwThreadId, reply);
    feeder.Feed();
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  std::fclose(DebugLog);
  return int(status);
}
