// Reading the resources of a Windows program (a PE file) from its bytes: the numbered
// resources by type and id, and the blocks of a version resource. Every read is checked
// against the end of the data, so a damaged file throws instead of reading past it.
#ifndef LUMO_TESTS_SUPPORT_PE_RESOURCES_H_
#define LUMO_TESTS_SUPPORT_PE_RESOURCES_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pe {

// The little-endian number of n bytes (at most 4) at the offset; throws std::runtime_error
// when the bytes run past the end.
uint32_t Le(const std::string& bytes, size_t at, size_t n);

// The resource types the tests look at.
inline constexpr uint32_t kIcon = 3;
inline constexpr uint32_t kIconGroup = 14;
inline constexpr uint32_t kVersion = 16;

// The resources of a PE file by type and id, the data of the first language of each. Named
// types and ids are left out: our programs' resources are all numbered.
using Resources = std::map<uint32_t, std::map<uint32_t, std::string>>;

// Throws std::runtime_error when the bytes are not a PE file or a table points outside them.
Resources ReadResources(const std::string& pe);

// UTF-16 code units (little-endian bytes) as UTF-8, up to the first NUL.
std::string Utf16ToUtf8(const std::string& utf16);

// One block of a version resource: its key, the bytes of its value, its children.
struct Block {
  std::string key;
  std::string value;
  std::vector<Block> children;

  // The first child with the key; null when there is none.
  const Block* Child(const std::string& wanted) const;
};

// The block at the offset (0 for the root VS_VERSION_INFO of a version resource) with all
// its children.
Block ReadBlock(const std::string& data, size_t at = 0);

}  // namespace pe

#endif  // LUMO_TESTS_SUPPORT_PE_RESOURCES_H_
