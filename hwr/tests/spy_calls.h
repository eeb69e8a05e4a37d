// Stand-ins for the deciders of a dispatch-order test: every call is noted
// in order, and each answers what the case scripts for its name.
#ifndef HWR_TESTS_SPY_CALLS_H
#define HWR_TESTS_SPY_CALLS_H

#include <stdio.h>

#include <map>
#include <string>
#include <tuple>

inline std::string g_calls;
inline std::map<std::string, int> g_answers;

inline void Note(const std::string &call) {
  if (!g_calls.empty()) g_calls += ' ';
  g_calls += call;
}

// Notes the call and gives the scripted answer of name, else unscripted.
inline int Answer(const std::string &call, const char *name, int unscripted = 0) {
  Note(call);
  const auto it = g_answers.find(name);
  return it != g_answers.end() ? it->second : unscripted;
}

inline int Answer(const char *name) {
  return Answer(name, name);
}

// A call handed a code, noted as name(code in hexadecimal).
inline std::string CallWith(const char *name, int code) {
  char call[64];
  snprintf(call, sizeof call, "%s(%x)", name, static_cast<unsigned>(code));
  return call;
}

// Puts a stand-in for member m into table t: HWR_SPY answers by name,
// HWR_SPY_LAST hands the member's last argument to f(name, argument).
#define HWR_SPY(t, m) t.m = [](auto...) { return Answer(#m); }
#define HWR_SPY_LAST(t, m, f) \
  t.m = [](auto... a) { return f(#m, std::get<sizeof...(a) - 1>(std::tuple{a...})); }

#endif
