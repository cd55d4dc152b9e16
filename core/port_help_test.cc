// The port help after a port message: the order of the ports, their lines, no ports at all,
// and when the one USB adapter is named as the board's likely port.
#include "core/port_help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char kMissing[] = "COM3 没有发现，或被其它设备占用";

TEST(PortHelp, ListsThePortsAfterTheMessage) {
  const struct {
    const char* label;
    const char* asked;
    std::vector<SerialPortInfo> ports;
    std::string help;  // what follows the message
  } cases[] = {
      {"none", "COM3", {}, "\n没有找到任何串口"},
      {"COM ports by number, then devices by name and number",
       "COM3",
       {{"/dev/ttyUSB10", "", true},
        {"COM10", "", false},
        {"/dev/ttyUSB2", "usb-1a86_USB_Serial-if00-port0", true},
        {"COM9", "通信端口 (COM9)", false},
        {"/dev/ttyACM0", "", true}},
       "\n这台电脑的串口：\nCOM9  通信端口 (COM9)\nCOM10\n/dev/ttyACM0\n"
       "/dev/ttyUSB2  usb-1a86_USB_Serial-if00-port0\n/dev/ttyUSB10"},
      {"the one USB adapter",
       "COM3",
       {{"COM4", "USB-SERIAL CH340 (COM4)", true}, {"COM1", "通信端口 (COM1)", false}},
       "\n这台电脑的串口：\nCOM1  通信端口 (COM1)\nCOM4  USB-SERIAL CH340 (COM4)\n"
       "只有一个 USB 串口：COM4，板子可能在这个端口上"},
      {"the one USB adapter is a device",
       "COM3",
       {{"/dev/ttyUSB0", "", true}},
       "\n这台电脑的串口：\n/dev/ttyUSB0\n只有一个 USB 串口：/dev/ttyUSB0，板子可能在这个端口上"},
      {"the one USB adapter is the port asked for",
       "COM4",
       {{"COM4", "USB-SERIAL CH340 (COM4)", true}, {"COM1", "", false}},
       "\n这台电脑的串口：\nCOM1\nCOM4  USB-SERIAL CH340 (COM4)"},
      {"two USB adapters",
       "COM3",
       {{"COM5", "", true}, {"COM4", "", true}},
       "\n这台电脑的串口：\nCOM4\nCOM5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(WithPortHelp(kMissing, c.asked, c.ports), kMissing + c.help);
  }
}

}  // namespace
