// The command line before the script path: cellua's own options, read from
// one table, and the help and version texts. Everything after the script
// path belongs to the script.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host/host.h"

#if CELLUA_LUAJIT
extern "C" {
#include <luajit.h>
}
#endif

#ifndef CELLUA_VERSION
#define CELLUA_VERSION "unknown"
#endif
#ifndef CELLUA_BITOP_VERSION
#define CELLUA_BITOP_VERSION "unknown"
#endif

// Where the documentation is once installed (cmake/install.cmake).
#ifdef _WIN32
#define CELLUA_DOCUMENTATION "README.txt and docs\\ beside cellua.exe"
#else
#define CELLUA_DOCUMENTATION "man cellua, and README.md and docs/ in share/doc/cellua"
#endif

enum OptionKind { SetsVariable, ShowsHelp, ShowsVersion };

// One option. An option that configures the platform side hands its value
// over through an environment variable, which the platform reads when the
// console starts (the first GetStdHandle, after the options are read):
// `--codepage 65001` sets CELLUA_CODEPAGE=65001, `--window` sets
// CELLUA_FRONTEND=window. A row with a `value` name takes the next argument
// (or `--name=VALUE`) as the variable's value; a row without one sets the
// variable to `fixed`. Add a row here and its line in the help comes with it.
struct CommandOption {
  const char *name;
  const char *value;  // what the value is, as the help shows it; NULL: no value
  enum OptionKind kind;
  const char *variable;  // the environment variable it sets (SetsVariable)
  const char *fixed;     // the value set when the option takes none
  const char *help;
};

static const struct CommandOption CommandOptions[] = {
    {"--help", NULL, ShowsHelp, NULL, NULL, "show this help and exit"},
    {"--version", NULL, ShowsVersion, NULL, NULL,
     "show the versions of cellua, its Lua engine and bit library and exit"},
    {"--codepage", "N", SetsVariable, "CELLUA_CODEPAGE", NULL,
     "the console's code page: 437 (the default) or 65001 (UTF-8)"},
#ifndef _WIN32
    {"--window", NULL, SetsVariable, "CELLUA_FRONTEND", "window", "show the console in a window of its own"},
    {"--font", "FILE.psf", SetsVariable, "CELLUA_FONT", NULL,
     "window: draw the cells in this PSF font (.psf[.gz])"},
    {"--scale", "N", SetsVariable, "CELLUA_SCALE", NULL, "window: each font pixel N by N screen pixels"},
#endif
    {NULL, NULL, SetsVariable, NULL, NULL, NULL},
};

// The environment variables cellua reads, for the help.
static const struct {
  const char *name;
  const char *help;
} EnvironmentHelp[] = {
#ifndef _WIN32
    {"CELLUA_HEADLESS=80x25", "no terminal: a console of that size (for tests and CI)"},
    {"CELLUA_INPUT=FILE", "headless: input records to queue, one a line"},
    {"CELLUA_SCREEN=FILE", "headless: write the screen as text at exit"},
    {"CELLUA_ATTRS=FILE", "headless: write the screen's attributes at exit"},
    {"CELLUA_TIMEOUT=MS", "headless: end the run after MS milliseconds (status 124)"},
    {"CELLUA_PNG=FILE", "write a picture of the screen at exit (PNG)"},
    {"CELLUA_FRONTEND=window", "as --window (CELLUA_FONT, CELLUA_SCALE: --font, --scale)"},
    {"CELLUA_DEBUG=FILE", "append the debugger output (debugprint, warnings, errors) to FILE"},
    {"NO_COLOR", "show the error reports after the run without colour"},
#endif
    {"CELLUA_CODEPAGE=N", "the console's code page, as --codepage N"},
    {"LUA_PATH, LUA_CPATH", "where require looks for Lua and C modules"},
    {NULL, NULL},
};

// A help line: the name in its column, then the text wrapped at word breaks
// so that no line passes 79 columns (an 80-column console would wrap it).
enum { HelpIndent = 25, HelpWidth = 79 };

static void WriteHelpLine(FILE *stream, const char *name, const char *help) {
  int column = fprintf(stream, "  %-22s", name);
  for (bool first = true; *help; first = false) {
    help += strspn(help, " ");
    const int word = (int)strcspn(help, " ");
    if (word == 0) break;
    if (!first && column + 1 + word > HelpWidth) column = fprintf(stream, "\n%*s", HelpIndent - 1, "") - 1;
    column += fprintf(stream, " %.*s", word, help);
    help += word;
  }
  fprintf(stream, "\n");
}

static void WriteOptionsHelp(FILE *stream) {
  for (const struct CommandOption *o = CommandOptions; o->name; o++) {
    char left[64];
    snprintf(left, sizeof left, "%s%s%s", o->name, o->value ? " " : "", o->value ? o->value : "");
    WriteHelpLine(stream, left, o->help);
  }
}

void WriteUsage(FILE *stream) {
  fprintf(stream, "usage: cellua [options] [--] script.lua [arguments for the script...]\n");
}

static void WriteHelp(FILE *stream) {
  WriteUsage(stream);
  fprintf(stream,
          "\nRuns script.lua as a text-mode program over the Windows console API; the\n"
          "arguments after it reach its main chunk as `...`. Options come before the\n"
          "script; `--` ends them.\n"
          "\noptions:\n");
  WriteOptionsHelp(stream);
  fprintf(stream, "\nenvironment:\n");
  for (int i = 0; EnvironmentHelp[i].name; i++)
    WriteHelpLine(stream, EnvironmentHelp[i].name, EnvironmentHelp[i].help);
  fprintf(stream, "\nDocumentation: %s.\n", CELLUA_DOCUMENTATION);
}

// The engine's lines come from its own headers. LuaJIT's lua.h names the Lua
// release whose API it follows, not a Lua it contains, so it is not shown.
static void WriteVersion(FILE *stream) {
  fprintf(stream, "cellua %s\n", CELLUA_VERSION);
#if CELLUA_LUAJIT
  fprintf(stream, "%s (runs Lua 5.1 scripts)\nbit: LuaJIT's own\n", LUAJIT_VERSION);
#else
  fprintf(stream, "%s\nLuaBitOp %s\n", LUA_RELEASE, CELLUA_BITOP_VERSION);
#endif
  fprintf(stream, "front end: %s\n", ConsoleFrontendName());
}

static void SetVariable(const char *name, const char *value) {
#ifdef _WIN32
  _putenv_s(name, value);
#else
  setenv(name, value, 1);
#endif
}

[[noreturn]] static void OptionError(const char *format, const char *option) {
  fprintf(stderr, "cellua: ");
  fprintf(stderr, format, option);
  fprintf(stderr, " (cellua --help lists the options)\n");
  exit(1);
}

// The row `argument` names, with `--name=VALUE` matching the row `--name`;
// `inlineValue` then points at VALUE.
static const struct CommandOption *FindOption(const char *argument, const char **inlineValue) {
  const char *equals = strchr(argument, '=');
  const size_t length = equals ? (size_t)(equals - argument) : strlen(argument);
  for (const struct CommandOption *o = CommandOptions; o->name; o++) {
    if (strlen(o->name) == length && strncmp(o->name, argument, length) == 0) {
      *inlineValue = equals ? equals + 1 : NULL;
      return o;
    }
  }
  return NULL;
}

int ReadCommandLine(int argc, char **argv) {
  enum OptionKind show = SetsVariable;
  int i = 1;
  for (; i < argc; i++) {
    const char *argument = argv[i];
    if (strcmp(argument, "--") == 0) {
      i++;
      break;
    }
    // A lone "-" is a file name, as for most programs.
    if (argument[0] != '-' || argument[1] == '\0') break;
    const char *value = NULL;
    const struct CommandOption *o = FindOption(argument, &value);
    if (o == NULL) OptionError("unknown option '%s'", argument);
    if (o->value && value == NULL) {
      if (i + 1 >= argc) OptionError("option '%s' needs a value", o->name);
      value = argv[++i];
    } else if (!o->value && value != NULL) {
      OptionError("option '%s' takes no value", o->name);
    }
    if (o->kind == SetsVariable)
      SetVariable(o->variable, o->value ? value : o->fixed);
    else if (show == SetsVariable)
      show = o->kind;
  }
  if (show == ShowsHelp) WriteHelp(stdout);
  if (show == ShowsVersion) WriteVersion(stdout);
  if (show != SetsVariable) exit(fflush(stdout) == 0 ? 0 : 1);
  return i;
}
