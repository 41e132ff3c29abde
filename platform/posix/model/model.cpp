// The console model's objects: the console, its handle table and screen
// buffers, the input queue, the last-error code and the front-end hooks.
#include "platform/posix/model/model.h"

#include <algorithm>

#include "platform/posix/model/info.h"

namespace model {

static constexpr COLORREF Rgb(int r, int g, int b) { return COLORREF(r | (g << 8) | (b << 16)); }

const COLORREF kDefaultPalette[16] = {
    Rgb(12, 12, 12),    Rgb(0, 55, 218),   Rgb(19, 161, 14),   Rgb(58, 150, 221),
    Rgb(197, 15, 31),   Rgb(136, 23, 152), Rgb(193, 156, 0),   Rgb(204, 204, 204),
    Rgb(118, 118, 118), Rgb(59, 120, 255), Rgb(22, 198, 12),   Rgb(97, 214, 214),
    Rgb(231, 72, 86),   Rgb(180, 0, 158),  Rgb(249, 241, 165), Rgb(242, 242, 242),
};

Console &TheConsole() {
  static Console console;
  return console;
}

HANDLE NewHandle(const HandleEntry &entry) {
  Console &con = TheConsole();
  uintptr_t value = con.nextHandle;
  con.nextHandle += 4;
  con.handles[value] = entry;
  if (entry.kind == ObjectKind::Screen && entry.screen) entry.screen->handleCount++;
  if (entry.kind == ObjectKind::Input) con.input.handleCount++;
  return reinterpret_cast<HANDLE>(value);
}

HandleEntry *LookupHandle(HANDLE h) {
  Console &con = TheConsole();
  auto it = con.handles.find(reinterpret_cast<uintptr_t>(h));
  if (h == nullptr || it == con.handles.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return &it->second;
}

static bool HasAccess(const HandleEntry &entry, DWORD access) {
  if ((entry.access & access) == access) return true;
  SetLastError(ERROR_ACCESS_DENIED);
  return false;
}

// The entry behind `h` when it is of `kind`; null, with the last error set,
// otherwise.
static HandleEntry *LookupKind(HANDLE h, ObjectKind kind) {
  HandleEntry *entry = LookupHandle(h);
  if (!entry) return nullptr;
  if (entry->kind != kind) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return entry;
}

ScreenBuffer *LookupScreen(HANDLE h, DWORD access) {
  HandleEntry *entry = LookupKind(h, ObjectKind::Screen);
  if (!entry) return nullptr;
  NoteScreenChange();
  return HasAccess(*entry, access) ? entry->screen : nullptr;
}

InputBuffer *LookupInput(HANDLE h, DWORD access) {
  HandleEntry *entry = LookupKind(h, ObjectKind::Input);
  if (!entry) return nullptr;
  return HasAccess(*entry, access) ? &TheConsole().input : nullptr;
}

void ScreenBuffer::ScrollUp(CHAR_INFO blank) {
  if (size.X <= 0 || size.Y <= 0) return;
  CHAR_INFO *top = Row(0);
  std::fill(top, top + size.X, blank);
  firstRow = firstRow + 1 < size.Y ? firstRow + 1 : 0;
}

bool ScreenBuffer::Reshape(COORD newSize, CHAR_INFO blank) {
  std::vector<CHAR_INFO> reshaped;
  try {
    reshaped.assign(size_t(newSize.X) * size_t(newSize.Y), blank);
  } catch (const std::bad_alloc &) {
    return false;
  }
  int keepWidth = std::min(newSize.X, size.X);
  for (int y = 0; y < std::min(newSize.Y, size.Y); y++)
    std::copy_n(Row(y), std::max(keepWidth, 0), &reshaped[size_t(y) * size_t(newSize.X)]);
  storage.swap(reshaped);
  size = newSize;
  firstRow = 0;
  return true;
}

ScreenBuffer *NewScreenBuffer(COORD size, SMALL_RECT window) {
  auto buffer = std::make_unique<ScreenBuffer>();
  buffer->size = size;
  buffer->window = window;
  CHAR_INFO blank{};
  blank.Char.AsciiChar = ' ';
  blank.Attributes = buffer->attributes;
  buffer->storage.assign(size_t(std::max<int>(size.X, 0)) * size_t(std::max<int>(size.Y, 0)), blank);
  std::copy(std::begin(kDefaultPalette), std::end(kDefaultPalette), buffer->palette);
  ScreenBuffer *raw = buffer.get();
  TheConsole().buffers.push_back(std::move(buffer));
  return raw;
}

void CollectScreenBuffers() {
  Console &con = TheConsole();
  auto dead = [&](const std::unique_ptr<ScreenBuffer> &b) {
    return b->handleCount <= 0 && b.get() != con.active;
  };
  con.buffers.erase(std::remove_if(con.buffers.begin(), con.buffers.end(), dead), con.buffers.end());
}

// The first buffer takes the display's size when a buffer can be that large
// and memory allows; else the largest that can, its rows cut first (the
// front end shows it from the top-left corner).
static ScreenBuffer *NewFirstBuffer(COORD size) {
  int width = std::max<int>(size.X, 1), height = std::max<int>(size.Y, 1);
  height = int(std::min<size_t>(size_t(height), std::max<size_t>(kMaxBufferCells / size_t(width), 1)));
  width = int(std::min<size_t>(size_t(width), kMaxBufferCells));
  for (;;) {
    ScreenBuffer *b = nullptr;
    COORD fit{SHORT(width), SHORT(height)};
    if (WithMemory([&] { b = NewScreenBuffer(fit, SMALL_RECT{0, 0, SHORT(width - 1), SHORT(height - 1)}); }))
      return b;
    if (width == 1 && height == 1) throw std::bad_alloc();  // no console at all
    if (height > 1)
      height = (height + 1) / 2;
    else
      width = (width + 1) / 2;
  }
}

void ModelInit(COORD size, const Frontend *frontend) {
  Console &con = TheConsole();
  con = Console{};
  con.frontend = frontend;
  con.largestWindow = size;
  con.active = NewFirstBuffer(size);
  con.stdIn = NewHandle({ObjectKind::Input, GENERIC_READ | GENERIC_WRITE, nullptr, 0});
  con.stdOut = NewHandle({ObjectKind::Screen, GENERIC_READ | GENERIC_WRITE, con.active, 1});
  con.stdErr = NewHandle({ObjectKind::Screen, GENERIC_READ | GENERIC_WRITE, con.active, 2});
  con.created = true;
}

void ModelSetFileStdHandles() {
  Console &con = TheConsole();
  con = Console{};
  con.stdIn = NewHandle({ObjectKind::File, GENERIC_READ, nullptr, 0});
  con.stdOut = NewHandle({ObjectKind::File, GENERIC_WRITE, nullptr, 1});
  con.stdErr = NewHandle({ObjectKind::File, GENERIC_WRITE, nullptr, 2});
  con.created = true;
}

bool QueueInput(const INPUT_RECORD &record) {
  return WithMemory([&] { TheConsole().input.records.push_back(record); });
}

BOOL NoMemory() {
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return FALSE;
}

// A front end's hook that runs out of memory has done what it could: the
// input it could not decode is lost, the frame it could not draw is drawn by
// a later present. The operation that called it goes on.
void FrontendPoll() {
  const Frontend *f = TheConsole().frontend;
  if (f && f->Poll) WithMemory(f->Poll);
}

void FrontendWaitInput(int ms) {
  const Frontend *f = TheConsole().frontend;
  if (f && f->WaitInput) WithMemory([&] { f->WaitInput(ms); });
}

void FrontendPresent(bool force) {
  const Frontend *f = TheConsole().frontend;
  if (f && f->Present) WithMemory([&] { f->Present(force); });
}

void FrontendShutdown() {
  const Frontend *f = TheConsole().frontend;
  if (f && f->Shutdown) WithMemory(f->Shutdown);
}

void FrontendReportKept() {
  const Frontend *f = TheConsole().frontend;
  if (f && f->ReportKept) WithMemory(f->ReportKept);
}

}  // namespace model

static thread_local DWORD LastErrorCode = 0;

DWORD WINAPI GetLastError(void) { return LastErrorCode; }

void WINAPI SetLastError(DWORD code) { LastErrorCode = code; }
