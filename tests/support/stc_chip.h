// What a well-behaved STC8 bootloader answers on the line, for the tests and fuzz targets
// that play the chip themselves: its announcement to a sync byte, and to a request a reply
// frame that repeats the command (17 bytes for the erase, 16 for the baud confirmation, 8 for
// the others).
#ifndef LUMO_TESTS_SUPPORT_STC_CHIP_H_
#define LUMO_TESTS_SUPPORT_STC_CHIP_H_

#include <cstddef>
#include <vector>

namespace stc_chip {

inline constexpr unsigned char kSync = 0x7F;
inline constexpr size_t kAnnouncementSize = 60;

// The bytes the chip sends after a sync byte: 0x46, then the rest of its announcement.
inline std::vector<unsigned char> Announcement() {
  std::vector<unsigned char> bytes(kAnnouncementSize, 0x11);
  bytes[0] = 0x46;
  return bytes;
}

// The request's command byte, or -1 when the bytes are too short to be a request frame.
inline int CommandOf(const std::vector<unsigned char>& request) {
  return request.size() < 8 ? -1 : request[5];
}

// The reply frame to a request with this command.
inline std::vector<unsigned char> Reply(unsigned char command) {
  std::vector<unsigned char> reply = {0x46, 0xB9, 0x68, 0x00, 0x0A, command};
  reply.resize(command == 0x03 ? 17 : command == 0x05 ? 16 : 8, 0x01);
  return reply;
}

}  // namespace stc_chip

#endif  // LUMO_TESTS_SUPPORT_STC_CHIP_H_
