// What the download and the board simulator (sim/) both keep to of the STC8 bootloader's
// session, so that the two cannot drift apart.
#ifndef LUMO_STCPROG_PROTOCOL_H_
#define LUMO_STCPROG_PROTOCOL_H_

namespace stcprog {

// Tries of the sync before the board counts as missing. A sync byte goes out at each try,
// and one more as the line opens: a board that never answers sees kSyncTries + 1 of them.
inline constexpr int kSyncTries = 80;

}  // namespace stcprog

#endif  // LUMO_STCPROG_PROTOCOL_H_
