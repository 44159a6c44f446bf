#pragma once
// What a run may use of its process. The top-level handler builds the real one; tests build
// their own with string sinks and a made-up environment.

#include <bdd/Options.hpp>
#include <bdd/Sink.hpp>

namespace bdd {

struct Process {
  // Arguments, environment, current directory and program name, for settling the options.
  OptionSources sources;
  OutputSink& out;
  OutputSink& err;
  // Whether standard output is a terminal: automatic color depends on it.
  bool outIsTerminal = false;
};

}  // namespace bdd
