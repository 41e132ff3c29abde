// The error reports of the run, kept so that a front end can show them on
// the terminal once it has given its display back (a full-screen script
// covers its own reports long before anyone reads them). Each distinct text
// is kept once, with how many times it was reported, in the order first
// seen. KeepErrorReport (platform.h) feeds it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace reports {

void Keep(std::string_view text);

// How many reports were kept, all kinds together.
uint64_t Total();

// The reports as text for a terminal `columns` wide and `rows` high, at most
// a screenful less one row: the first of each kind in full, then its count
// ("(reported 24,910 times)"), lines ended by CR LF (the terminal may still
// be raw), in bright red when `colour`. Control characters and malformed
// UTF-8 show as '?'. Empty when nothing was reported.
std::string Summary(int columns, int rows, bool colour);

// Forgets every report (unit tests).
void Clear();

}  // namespace reports
