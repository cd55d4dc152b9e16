// The image the build hands to the download: the bytes that makebin wrote (the whole flash,
// 64 KiB), read into memory once after the convert step, and the index of its last byte to
// send.
#ifndef LUMO_STCPROG_IMAGE_H_
#define LUMO_STCPROG_IMAGE_H_

#include <vector>

namespace stcprog {

struct Image {
  std::vector<unsigned char> bytes;
  long last = 0;  // the index of the last byte to send (LastByteToSend)
};

// The index of the last byte to download: from the second-to-last byte down to byte 1, the
// first that is not 0xFF; the size itself when there is none (or the image holds fewer than
// three bytes).
long LastByteToSend(const std::vector<unsigned char>& bytes);

}  // namespace stcprog

#endif  // LUMO_STCPROG_IMAGE_H_
