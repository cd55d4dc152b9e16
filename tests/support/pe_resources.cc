/*
 * Turns the bytes of a PE file into a map of its resources and takes a version resource apart into
 * a tree of blocks. ReadResources walks from the headers to the section table and down the
 * resource directories; ReadBlock is then given the bytes of one resource and calls itself for the
 * children. Both take their numbers through Le, which throws when a read would pass the end.
 */
#include "tests/support/pe_resources.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace pe {

uint32_t Le(const std::string& bytes, size_t at, size_t n) {
  // Compared by subtraction, since at + n could wrap around for a huge offset.
  if (at > bytes.size() || bytes.size() - at < n)
    throw std::runtime_error("read past the end at " + std::to_string(at));
  uint32_t value = 0;
  // Starts at the highest byte: 34 12 gives 0x12, then 0x1234. The cast keeps bytes from 0x80 up
  // from being sign-extended.
  for (size_t i = n; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

Resources ReadResources(const std::string& pe) {
  if (pe.compare(0, 2, "MZ") != 0) throw std::runtime_error("no MZ header");
  const size_t coff = Le(pe, 0x3C, 4) + 4;
  if (pe.compare(coff - 4, 4, std::string("PE\0\0", 4)) != 0)
    throw std::runtime_error("no PE signature");
  const uint32_t sections = Le(pe, coff + 2, 2);
  const size_t optional = coff + 20;
  // The optional header differs in length between the formats, so its stored size leads to the
  // section table.
  const size_t section_table = optional + Le(pe, coff + 16, 2);
  // The data directories follow 96 bytes of fields in PE32, 112 in PE32+; resources are the
  // third.
  const size_t directories = optional + (Le(pe, optional, 2) == 0x20B ? 112 : 96);
  const uint32_t resource_rva = Le(pe, directories + 2 * 8, 4);
  if (resource_rva == 0) return {};
  // Turns an address in the loaded image into a file offset: with a section loaded at 0x3000 and
  // stored at 0x1200, 0x3010 becomes 0x1210.
  const auto file_offset = [&](uint32_t rva) -> size_t {
    for (uint32_t i = 0; i < sections; ++i) {
      const size_t section = section_table + 40 * i;
      const uint32_t start = Le(pe, section + 12, 4);
      const uint32_t size = std::max(Le(pe, section + 8, 4), Le(pe, section + 16, 4));
      if (rva >= start && rva - start < size) return Le(pe, section + 20, 4) + (rva - start);
    }
    throw std::runtime_error("address outside every section");
  };
  const size_t root = file_offset(resource_rva);
  // A directory's numbered entries: the id and where its subdirectory or data entry lies.
  const auto entries = [&](size_t directory) {
    std::vector<std::pair<uint32_t, size_t>> list;
    const uint32_t named = Le(pe, directory + 12, 2), numbered = Le(pe, directory + 14, 2);
    // Named entries come first in the table, so starting at their count skips them. The mask drops
    // the high bit that marks a subdirectory; offsets count from the resource root, not from the
    // directory.
    for (uint32_t i = named; i < named + numbered; ++i)
      list.push_back({Le(pe, directory + 16 + 8 * i, 4),
                      root + (Le(pe, directory + 20 + 8 * i, 4) & 0x7FFFFFFF)});
    return list;
  };
  Resources resources;
  // The levels are type, id and language. The last leads to a data entry, whose first field is an
  // image address and so needs file_offset, unlike the offsets between directories.
  for (const auto& [type, ids] : entries(root)) {
    for (const auto& [id, languages] : entries(ids)) {
      const auto first = entries(languages);
      if (first.empty()) continue;
      const size_t data = file_offset(Le(pe, first.front().second, 4));
      const uint32_t size = Le(pe, first.front().second + 4, 4);
      if (data > pe.size() || pe.size() - data < size)
        throw std::runtime_error("data past the end");
      resources[type][id] = pe.substr(data, size);
    }
  }
  return resources;
}

std::string Utf16ToUtf8(const std::string& utf16) {
  std::string out;
  for (size_t i = 0; i + 1 < utf16.size(); i += 2) {
    uint32_t c = Le(utf16, i, 2);
    if (c == 0) break;
    // A surrogate pair makes one character: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    // The extra step passes over the second unit.
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < utf16.size()) {
      c = 0x10000 + ((c - 0xD800) << 10) + (Le(utf16, i + 2, 2) - 0xDC00);
      i += 2;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The pointer leads into this block's own vector, so it holds only while the block lives and its
// children stay unchanged.
const Block* Block::Child(const std::string& wanted) const {
  for (const Block& child : children)
    if (child.key == wanted) return &child;
  return nullptr;
}

namespace {
size_t Align4(size_t at) { return (at + 3) & ~size_t{3}; }
}  // namespace

// A block is its length, its value's length (in UTF-16 units for a text value, type 1, else
// in bytes), its type, its key, then the value and the children, each on a 4-byte boundary.
Block ReadBlock(const std::string& data, size_t at) {
  const size_t length = Le(data, at, 2);
  const size_t value_length = Le(data, at + 2, 2);
  const bool text = Le(data, at + 4, 2) == 1;
  // Six bytes are the three fixed fields. Refusing less also makes the loop over the children move
  // forward.
  if (length < 6 || data.size() - at < length) throw std::runtime_error("bad block length");
  const size_t end = at + length;
  size_t p = at + 6;
  while (Le(data, p, 2) != 0) p += 2;
  Block block;
  block.key = Utf16ToUtf8(data.substr(at + 6, p - at - 6));
  // Passes the key's NUL, then aligns: an 11-character key in a block at 0 ends at 28, so the
  // value starts at 32.
  p = Align4(p + 2);
  const size_t value_bytes = text ? 2 * value_length : value_length;
  if (value_bytes > 0) {
    if (p > end || end - p < value_bytes) throw std::runtime_error("value past the block");
    block.value = data.substr(p, value_bytes);
  }
  // The stored length leaves out the padding after a child, hence the alignment before the next
  // one.
  for (p = Align4(p + value_bytes); p < end; p = Align4(p + Le(data, p, 2)))
    block.children.push_back(ReadBlock(data, p));
  return block;
}

}  // namespace pe
