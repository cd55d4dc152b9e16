/*
 * Fetches expected command lines by entry name, leaving holes for callers to fill.
 */
#include "tool_lines.h"

#include "tests/support/expected_lines.h"

namespace e2e {

std::string ToolLine(const std::string& tool, const std::string& entry) {
  return expected::Line(tool, entry);
}

// The word order is fixed: both flags give "link+HardwareSerial+FreeRTOS", neither gives "link".
std::string Ch32LinkEntry(bool serial, bool rtos) {
  return std::string("link") + (serial ? "+HardwareSerial" : "") + (rtos ? "+FreeRTOS" : "");
}

}  // namespace e2e
