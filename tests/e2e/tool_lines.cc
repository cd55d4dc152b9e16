#include "tool_lines.h"

#include "tests/support/expected_lines.h"

namespace e2e {

std::string ToolLine(const std::string& tool, const std::string& entry) {
  return expected::Line(tool, entry);
}

std::string Ch32LinkEntry(bool serial, bool rtos) {
  return std::string("link") + (serial ? "+HardwareSerial" : "") + (rtos ? "+FreeRTOS" : "");
}

std::string FillHole(std::string text, const std::string& hole, const std::string& value) {
  for (size_t at = text.find(hole); at != std::string::npos;
       at = text.find(hole, at + value.size()))
    text.replace(at, hole.size(), value);
  return text;
}

}  // namespace e2e
