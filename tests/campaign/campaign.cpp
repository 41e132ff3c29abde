// The random-call campaign: seeded scripts of hostile calls to every console
// function and the cell-buffer methods, each run by the real executable on a
// headless console in a child process. A run fails when the child crashes,
// aborts, hangs, exits other than through the script's own Quit, or its
// standard error holds a sanitizer report (leaks included); the campaign
// then prints the seed and its script.
//
//   campaign [options] CELLUA
//     --first N      first seed (default 1)
//     --count N      scripts to run (default 100)
//     --calls N      statements in each script (default 300)
//     --category C   calls, tables, forgery or memory (default: by seed)
//     --print SEED   print the script of SEED and run nothing
//
// A seed's script is the same on every machine: the generator is its own
// (splitmix64), not the standard library's distributions. Memory scripts run
// under an address-space limit, which the sanitizer runtimes cannot start
// under (and whose failing C++ allocations they end the process for), so a
// sanitizer build runs no memory scripts unless asked, and then without it.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef CELLUA_SANITIZED
#define CELLUA_SANITIZED 0
#endif

namespace {

constexpr const char *kCategories[] = {"calls", "tables", "forgery", "memory"};
constexpr int kCategoryCount = 4;
constexpr int kChildSeconds = 60;
constexpr rlim_t kMemoryLimit = rlim_t(64) << 20;
constexpr const char kDone[] = "campaign: script done";

uint64_t memoryEnds = 0;  // memory scripts ended by Lua's memory error at their top level

class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int Below(int n) { return int(Next() % uint64_t(n)); }
  bool OneIn(int n) { return Below(n) == 0; }
  template <class T, size_t N>
  const T &Pick(const T (&items)[N]) {
    return items[Below(int(N))];
  }

 private:
  uint64_t state_;
};

// Every console function but Quit, which ends the script, and Sleep and
// Read, which wait (each gets statements of its own).
const char *const kFunctions[] = {
    "Pause",
    "GetMillis",
    "GetLastError",
    "NewCharInfoBuffer",
    "CloseHandle",
    "ReadOutput",
    "WriteOutput",
    "ReadOutputCharacter",
    "ReadOutputAttribute",
    "WriteOutputCharacter",
    "WriteOutputAttribute",
    "FillOutputCharacter",
    "FillOutputAttribute",
    "GetScreenBufferInfo",
    "GetScreenBufferInfoEx",
    "GetScreenBufferSize",
    "GetCursorPosition",
    "GetTextAttribute",
    "GetScreenBufferRect",
    "GetPopupAttributes",
    "GetFullscreenSupported",
    "GetColor",
    "SetScreenBufferInfoEx",
    "SetColor",
    "GetLargestWindowSize",
    "GetCursorInfo",
    "GetCursorSize",
    "GetCursorVisible",
    "GetCurrentFont",
    "GetHistoryInfo",
    "SetHistoryInfo",
    "GetSelectionInfo",
    "SetActiveScreenBuffer",
    "SetScreenBufferSize",
    "SetCursorPosition",
    "SetCursorInfo",
    "SetCursorSize",
    "SetCursorVisible",
    "ScrollScreenBuffer",
    "SetWindowInfo",
    "SetTextAttribute",
    "GetTitle",
    "GetOriginalTitle",
    "SetTitle",
    "CreateScreenBuffer",
    "GetMode",
    "SetMode",
    "Write",
    "CB.Get",
    "CB.Set",
};

const char *const kIntegers[] = {"0",          "1",           "2",          "-1",         "7",
                                 "24",         "25",          "79",         "80",         "255",
                                 "256",        "0x1F",        "32766",      "32767",      "32768",
                                 "-32768",     "-32769",      "65535",      "65536",      "2147483647",
                                 "2147483648", "-2147483648", "4294967295", "4294967296", "2^53"};
const char *const kFloats[] = {"0.5",    "-0.5",  "1e308",  "-1e308", "(1/0)",
                               "(-1/0)", "(0/0)", "1e-300", "79.99"};
const char *const kStrings[] = {"\"\"", "\"A\"", "\"AB\"", "\"a\\0b\"", "\"15\"", "\"0x10\"", "\"#204080\"",
                                "\"\\r\\n\\t\\b\\a\"", "big", "\"\\255\\0\"",
                                // UTF-8: a dash, a wide character, a character cut short, bytes no
                                // character starts with
                                "\"\\226\\128\\148\"", "\"\\228\\184\\150x\"", "\"\\228\\184\"",
                                "\"\\255\\254\""};

// Every other round of the categories runs in code page 65001, where text
// is UTF-8.
int CodePageOf(uint64_t seed) { return (seed / kCategoryCount) % 2 ? 65001 : 437; }

class Generator {
 public:
  Generator(uint64_t seed, int category) : random_(seed), category_(category) {}

  std::string Script(uint64_t seed, int statements) {
    std::ostringstream s;
    s << "-- campaign seed " << seed << ", category " << kCategories[category_] << ", code page "
      << CodePageOf(seed) << " (CELLUA_CODEPAGE)\n"
      << kPrelude;
    for (int i = 0; i < statements; ++i) s << Statement() << "\n";
    s << "debugprint(\"" << kDone << "\", ok)\nQuit()\n";
    return s.str();
  }

 private:
  static constexpr const char *kPrelude = R"(local H = {hOut, hIn, hOut, hIn, hOut, hIn}
local B = {NewCharInfoBuffer(80, 25, 65, 7), NewCharInfoBuffer(3, 2), NewCharInfoBuffer(0, 5), NewCharInfoBuffer(-2, 4)}
local V = {}
local keep = {}
local CB = debug.getregistry().CHAR_INFO_Buffer
local HM = debug.getmetatable(hOut)
local big = string.rep("x", 70000)
local ok = 0
local function try(f, ...)
  if pcall(f, ...) then ok = ok + 1 end
end
-- A table whose every field lookup closes the created buffers first.
local function closer(v)
  return setmetatable({}, {__index = function()
    for i = 3, #H do CloseHandle(H[i]) end
    return v
  end})
end
local function forged(mt)
  local u = newproxy(true)
  debug.setmetatable(u, mt)
  return u
end
)";

  std::string Handle() { return "H[" + std::to_string(1 + random_.Below(6)) + "]"; }
  std::string Buffer() { return "B[" + std::to_string(1 + random_.Below(4)) + "]"; }
  std::string Small() { return std::to_string(random_.Below(90) - 5); }

  std::string Number() {
    int r = random_.Below(10);
    if (r < 5) return Small();
    if (r < 8) return random_.Pick(kIntegers);
    return random_.Pick(kFloats);
  }

  std::string Coord(int depth) { return "{X = " + Value(depth) + ", Y = " + Value(depth) + "}"; }
  std::string Rect(int depth) {
    if (random_.OneIn(2))
      return "{" + Value(depth) + ", " + Value(depth) + ", " + Value(depth) + ", " + Value(depth) + "}";
    return "{Left = " + Value(depth) + ", Top = " + Value(depth) + ", Right = " + Value(depth) +
           ", Bottom = " + Value(depth) + "}";
  }

  std::string Table(int depth) {
    switch (random_.Below(category_ == 1 ? 9 : 6)) {
      case 0:
        return "{}";
      case 1:
        return Coord(depth);
      case 2:
        return Rect(depth);
      case 3:
        return "{Char = " + Value(depth) + ", Attrib = " + Value(depth) + "}";
      case 4:
        return "{" + Value(depth) + ", " + Value(depth) + "}";
      case 5:
        return "{Size = " + Value(depth) + ", Visible = " + Value(depth) + "}";
      case 6:
        return "{Size = " + Coord(depth) + ", CursorPosition = " + Coord(depth) +
               ", Attributes = " + Value(depth) + ", Window = " + Rect(depth) +
               ", MaximumWindowSize = " + Coord(depth) + ", PopupAttributes = " + Value(depth) +
               ", ColorTable = {[0] = {" + Value(depth) + ", " + Value(depth) + ", " + Value(depth) +
               "}, [15] = " + Value(depth) + "}}";
      case 7:
        return "{HistoryBufferSize = " + Value(depth) + ", NumberOfHistoryBuffers = " + Value(depth) +
               ", Flags = " + Value(depth) + "}";
      default:
        return "closer(" + Value(depth) + ")";
    }
  }

  std::string Value(int depth = 0) {
    int r = random_.Below(category_ == 2 ? 22 : 20);
    if (r < 6) return Number();
    if (r < 8) return random_.Pick(kStrings);
    if (r < 11) return Handle();
    if (r < 13) return Buffer();
    if (r < 16) return depth < 2 ? Table(depth + 1) : Number();
    switch (r) {
      case 16:
        return "nil";
      case 17:
        return random_.OneIn(2) ? "true" : "false";
      case 18:
        return random_.OneIn(2) ? "print" : "coroutine.create(function() end)";
      case 19:
        return "newproxy()";
      default:
        return "V[" + std::to_string(1 + random_.Below(4)) + "]";
    }
  }

  std::string Call() {
    std::string call = "try(";
    call += random_.Pick(kFunctions);
    // Handles lead most calls, so more of them reach the console.
    int args = random_.Below(8);
    for (int i = 0; i < args; ++i) call += ", " + (i == 0 && !random_.OneIn(4) ? Handle() : Value());
    return call + ")";
  }

  std::string Forgery() {
    std::string n = std::to_string(1 + random_.Below(4));
    switch (random_.Below(9)) {
      case 0:
        return "V[" + n + "] = forged(CB)";
      case 1:
        return "V[" + n + "] = forged(HM)";
      case 2:
        return "debug.setmetatable(hOut, CB)";
      case 3:
        return "debug.setmetatable(hOut, HM)";
      case 4:
        return "debug.setmetatable(" + Buffer() + ", random_mt)";
      case 5:
        return "debug.setmetatable(0, CB)";
      case 6:
        return "try(function() V[" + n + "]:Get(" + Value() + ", " + Value() + ") end)";
      case 7:
        return "try(function() V[" + n + "]:Set(" + Value() + ", " + Value() + ", " + Value() + ") end)";
      default:
        return "V[" + n + "] = " + Buffer();
    }
  }

  std::string Memory() {
    switch (random_.Below(7)) {
      case 0:
        return "try(SetScreenBufferSize, " + Handle() + ", 4096, 4096)";
      case 1:
        return "try(function() B[" + std::to_string(1 + random_.Below(4)) + "] = NewCharInfoBuffer(" +
               std::to_string(1000 + random_.Below(2000)) + ", " +
               std::to_string(1000 + random_.Below(2000)) + ") end)";
      case 2:
        return "try(function() keep[#keep + 1] = string.rep(big, " + std::to_string(1 + random_.Below(400)) +
               ") end)";
      case 3:
        return "keep = {} collectgarbage()";
      case 4:
        return "for i = 1, 8 do local k = 3 + i % 4 try(CloseHandle, H[k]) local h = CreateScreenBuffer() "
               "if h then H[k] = h try(SetScreenBufferSize, h, 2000, 1500) end end";
      case 5:
        return "try(SetScreenBufferInfoEx, " + Handle() + ", {Size = {X = 4000, Y = 4000}})";
      default:
        return "try(ReadOutput, " + Handle() + ", " + Buffer() + ", 0, 0, 0, 0, 32767, 32767)";
    }
  }

  // In a memory script each statement runs protected, its arguments too,
  // since any allocation may fail there.
  std::string Statement() {
    if (category_ != 3) return PlainStatement();
    return "try(function() " + (random_.OneIn(3) ? Memory() : PlainStatement()) + " end)";
  }

  std::string PlainStatement() {
    if (category_ == 2 && random_.OneIn(4)) return Forgery();
    switch (random_.Below(24)) {
      case 0:
        return "H[" + std::to_string(3 + random_.Below(4)) + "] = CreateScreenBuffer()";
      case 1:
        return "try(CloseHandle, " + Handle() + ")";
      case 2:
        return "try(function() B[" + std::to_string(1 + random_.Below(4)) + "] = NewCharInfoBuffer(" +
               Value() + ", " + Value() + ", " + Value() + ") end)";
      case 3:
        return "try(Sleep, " + std::to_string(random_.Below(2)) + ")";
      case 4:
        return random_.OneIn(4) ? "collectgarbage()" : "try(SetActiveScreenBuffer, " + Handle() + ")";
      default:
        return Call();
    }
  }

  Random random_;
  int category_;
};

struct Options {
  uint64_t first = 1;
  uint64_t count = 100;
  int calls = 300;
  int category = -1;
  bool print = false;
  const char *cellua = nullptr;
};

// A sanitizer build leaves the memory scripts out unless asked for them by
// name: they need the limit to fail their allocations, and without it they
// only take long.
int CategoryOf(const Options &o, uint64_t seed) {
  if (o.category >= 0) return o.category;
  return int(seed % (CELLUA_SANITIZED ? kCategoryCount - 1 : kCategoryCount));
}

std::string Generate(const Options &o, uint64_t seed) {
  int category = CategoryOf(o, seed);
  std::string script = Generator(seed, category).Script(seed, o.calls);
  // The forgery statement that swaps a buffer's metatable picks one of the
  // two at generation time.
  for (size_t at; (at = script.find("random_mt")) != std::string::npos;)
    script.replace(at, 9, seed % 2 ? "HM" : "nil");
  return script;
}

std::string ReadAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Why the run of `script` failed, or "" when it did not.
std::string RunOne(const Options &o, const std::string &dir, const std::string &script, bool limitMemory,
                   int codePage) {
  const std::string path = dir + "/script.lua", errPath = dir + "/stderr";
  std::ofstream(path, std::ios::binary) << script;
  pid_t pid = fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (null < 0 || err < 0) _exit(120);
    dup2(null, 0);
    dup2(null, 1);
    dup2(err, 2);
    if (limitMemory) {
      rlimit limit{kMemoryLimit, kMemoryLimit};
      setrlimit(RLIMIT_AS, &limit);
    }
    setenv("CELLUA_HEADLESS", "80x25", 1);
    setenv("CELLUA_CODEPAGE", std::to_string(codePage).c_str(), 1);
    execl(o.cellua, o.cellua, path.c_str(), static_cast<char *>(nullptr));
    _exit(121);
  }
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kChildSeconds);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return "hang: killed after " + std::to_string(kChildSeconds) + " s";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const std::string err = ReadAll(errPath);
  for (const char *report : {"Sanitizer", "runtime error:", "terminate called", "Assertion"})
    if (err.find(report) != std::string::npos) return std::string("report: ") + report + "\n" + err;
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status)) + "\n" + err;
  // Under the memory limit, Lua's memory error may still end the main chunk
  // between protected calls (in the little a statement allocates outside
  // them); the host reports it and exits 1, as for any error there.
  if (limitMemory && WIFEXITED(status) && WEXITSTATUS(status) == 1 &&
      err.find("not enough memory") != std::string::npos) {
    memoryEnds++;
    return "";
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "exit status " + std::to_string(WEXITSTATUS(status)) + "\n" + err;
  if (err.find(kDone) == std::string::npos) return "the script did not reach its end\n" + err;
  return "";
}

bool ParseOptions(int argc, char **argv, Options *o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool hasValue = i + 1 < argc;
    if (a == "--first" && hasValue) {
      o->first = std::strtoull(argv[++i], nullptr, 10);
    } else if (a == "--count" && hasValue) {
      o->count = std::strtoull(argv[++i], nullptr, 10);
    } else if (a == "--calls" && hasValue) {
      o->calls = std::atoi(argv[++i]);
    } else if (a == "--print" && hasValue) {
      o->first = std::strtoull(argv[++i], nullptr, 10);
      o->count = 1;
      o->print = true;
    } else if (a == "--category" && hasValue) {
      std::string name = argv[++i];
      for (int c = 0; c < kCategoryCount; ++c)
        if (name == kCategories[c]) o->category = c;
      if (o->category < 0) return false;
    } else if (a[0] != '-' && !o->cellua) {
      o->cellua = argv[i];
    } else {
      return false;
    }
  }
  return o->print || o->cellua;
}

}  // namespace

int main(int argc, char **argv) {
  Options o;
  if (!ParseOptions(argc, argv, &o)) {
    std::fprintf(stderr,
                 "usage: %s [--first N] [--count N] [--calls N] [--category calls|tables|forgery|memory] "
                 "[--print SEED] CELLUA\n",
                 argv[0]);
    return 2;
  }
  if (o.print) {
    std::fputs(Generate(o, o.first).c_str(), stdout);
    return 0;
  }
  char dirTemplate[] = "/tmp/cellua-campaign-XXXXXX";
  if (!mkdtemp(dirTemplate)) return 2;
  const std::string dir = dirTemplate;
  auto start = std::chrono::steady_clock::now();
  uint64_t failures = 0, perCategory[kCategoryCount] = {};
  for (uint64_t seed = o.first; seed < o.first + o.count; ++seed) {
    int category = CategoryOf(o, seed);
    const std::string script = Generate(o, seed);
    const std::string why = RunOne(o, dir, script, category == 3 && !CELLUA_SANITIZED, CodePageOf(seed));
    perCategory[category]++;
    if (why.empty()) continue;
    failures++;
    std::printf("FAIL seed %llu (%s): %s\n--- script (campaign --print %llu)\n%s--- end of seed %llu\n",
                (unsigned long long)seed, kCategories[category], why.c_str(), (unsigned long long)seed,
                script.c_str(), (unsigned long long)seed);
  }
  unlink((dir + "/script.lua").c_str());
  unlink((dir + "/stderr").c_str());
  rmdir(dir.c_str());
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "campaign: %llu scripts of %d statements (seeds %llu..%llu; calls %llu, tables %llu, forgery %llu, "
      "memory %llu%s) in %.1f s: %llu failed, %llu memory scripts ended by Lua's memory error\n",
      (unsigned long long)o.count, o.calls, (unsigned long long)o.first,
      (unsigned long long)(o.first + o.count - 1), (unsigned long long)perCategory[0],
      (unsigned long long)perCategory[1], (unsigned long long)perCategory[2],
      (unsigned long long)perCategory[3], CELLUA_SANITIZED ? ", under the sanitizers" : "", seconds,
      (unsigned long long)failures, (unsigned long long)memoryEnds);
  return failures == 0 ? 0 : 1;
}
