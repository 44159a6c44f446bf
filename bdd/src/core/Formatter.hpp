#pragma once
// The formatter's side of a run: it turns events into text and owns every word of the report.

#include "ReportEvents.hpp"

namespace bdd::detail {

class Formatter {
 public:
  virtual ~Formatter() = default;
  // Called in this order: runStarted once, then groupStarted and itemFinished as items are
  // reported, then runFinished once. See ReportEvents.hpp for how long an event lives.
  virtual void runStarted(const RunStarted& event) = 0;
  virtual void groupStarted(const GroupStarted& event) = 0;
  virtual void itemFinished(const ItemFinished& event) = 0;
  virtual void runFinished(const RunFinished& event) = 0;
};

}  // namespace bdd::detail
